// The floor of our stack for the start-up benchmark: the smallest Qt Widgets
// program that shows a window with a line of text. With LUMBO_REPORT_SHOWN set
// it reports its first show exactly as the program does (app/FirstShow).

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace {

class FirstShowReporter : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [] {
                    const auto now = std::chrono::steady_clock::now().time_since_epoch();
                    std::printf(
                        "shown %lld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                    std::fflush(stdout);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Minimal")));
    window.resize(571, 419);
    window.show();
    FirstShowReporter reporter;
    if (qEnvironmentVariableIsSet("LUMBO_REPORT_SHOWN") && window.windowHandle())
        window.windowHandle()->installEventFilter(&reporter);
    return app.exec();
}

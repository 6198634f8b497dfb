// The floor of our stack for the start-up benchmark: a plain Qt Widgets
// program with a window of about the same size and a dozen ordinary
// controls (a menu bar, two group boxes, labels, line edits, check boxes,
// push buttons), made the way any Qt program makes them, with nothing of
// ours. With LUMBO_REPORT_SHOWN set it reports its first show exactly as the
// program does (app/FirstShow).

#include "MainWindowDesign.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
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
    QMainWindow window;

    // 1: the menu bar, with two menus.
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Open..."));
    file->addSeparator();
    file->addAction(QStringLiteral("&Quit"), &app, &QApplication::quit);
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);

    // 2-6: a group box with two check boxes and a labelled line edit.
    auto *options = new QGroupBox(QStringLiteral("Options"));
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(new QCheckBox(QStringLiteral("Play a sound")));
    optionsLayout->addWidget(new QCheckBox(QStringLiteral("Show a message")));
    auto *messageRow = new QFormLayout;
    messageRow->addRow(new QLabel(QStringLiteral("Message:")), new QLineEdit(QStringLiteral("Time is up")));
    optionsLayout->addLayout(messageRow);
    layout->addWidget(options);

    // 7-9: a second group box with a labelled line edit.
    auto *time = new QGroupBox(QStringLiteral("Time"));
    auto *timeLayout = new QFormLayout(time);
    timeLayout->addRow(new QLabel(QStringLiteral("Minutes:")), new QLineEdit(QStringLiteral("20")));
    layout->addWidget(time);

    // 10-12: a status label and two push buttons.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("0 h - 0 min - 0 s")), 1);
    buttons->addWidget(new QPushButton(QStringLiteral("Pause")));
    buttons->addWidget(new QPushButton(QStringLiteral("Start")));
    layout->addLayout(buttons);
    layout->addStretch();

    window.setCentralWidget(central);
    window.resize(MainWindowDesign::clientSize + QSize(0, window.menuBar()->sizeHint().height()));
    window.show();
    FirstShowReporter reporter;
    if (qEnvironmentVariableIsSet("LUMBO_REPORT_SHOWN") && window.windowHandle())
        window.windowHandle()->installEventFilter(&reporter);
    return app.exec();
}

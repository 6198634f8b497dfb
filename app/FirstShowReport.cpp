/*
 * Prints the time right after a window's first exposure when the environment variable asks for it.
 * An event filter on the native window removes itself at that exposure, queues the printing and
 * then deletes itself.
 */
#include "app/FirstShowReport.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace {

class FirstShowReporter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Expose events also come when a window stops being exposed, hence the second test.
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // The window paints inside this expose event; report right after it.
            QMetaObject::invokeMethod(this, [this] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("shown %lld\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                // Into a pipe, standard output is fully buffered; the flush sends the line at
                // once.
                std::fflush(stdout);
                deleteLater();
            }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void reportFirstShowIfAsked(QWidget *window)
{
    if (!qEnvironmentVariableIsSet("LUMBO_REPORT_SHOWN") || !window->windowHandle())
        return;
    window->windowHandle()->installEventFilter(new FirstShowReporter(window));
}

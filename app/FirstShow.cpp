/*
 * Runs a piece of work once, triggered by a window's first exposure or by a timer. A watcher,
 * child of the window, filters the native window's events; both triggers end in runOnce, which
 * empties the stored work so that the later one finds nothing. The start-up report is one more
 * such piece of work.
 */
#include "app/FirstShow.h"

#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace {

// Watches the window for its first exposure, then queues the work: the
// window paints inside the expose event, so queued work runs after that.
class FirstShowWatcher : public QObject {
public:
    FirstShowWatcher(QWidget *window, std::function<void()> work) : QObject(window), m_work(std::move(work))
    {
        // Without a native window there is nothing to filter, and the timer alone triggers the
        // work.
        if (window->windowHandle())
            window->windowHandle()->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { runOnce(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [this] { runOnce(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void runOnce()
    {
        if (!m_work)
            return;
        // Emptied before the call: should the work run an event loop of its own, the other trigger
        // cannot start it again.
        const std::function<void()> work = std::exchange(m_work, nullptr);
        deleteLater();
        work();
    }

    std::function<void()> m_work;
};

} // namespace

void runAfterFirstShow(QWidget *window, std::function<void()> work)
{
    new FirstShowWatcher(window, std::move(work));
}

void reportFirstShowIfAsked(QWidget *window)
{
    if (!qEnvironmentVariableIsSet("LUMBO_REPORT_SHOWN") || !window->windowHandle())
        return;
    runAfterFirstShow(window, [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("shown %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
    });
}

// On Windows the taskbar button flashes until the window is activated.

#include "ui/WindowAttention.h"

#include <QApplication>
#include <QString>
#include <QWidget>

namespace {

class TaskbarWindowAttention final : public WindowAttention {
public:
    void requestAttention(QWidget *window) override { QApplication::alert(window); }
    // A program whose notification the user clicked may come to the front.
    void bringToFront(QWidget *window, const QString &) override
    {
        if (!window)
            return;
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
};

} // namespace

std::unique_ptr<WindowAttention> makeWindowAttention()
{
    return std::make_unique<TaskbarWindowAttention>();
}

bool isActiveWindowNow(QWidget *window)
{
    // Windows reports activation synchronously.
    return window && window->isActiveWindow();
}

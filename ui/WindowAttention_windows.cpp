// On Windows the taskbar button flashes until the window is activated.

#include "ui/WindowAttention.h"

#include <QApplication>
#include <QWidget>

void requestAttention(QWidget *window)
{
    QApplication::alert(window);
}

bool isActiveWindowNow(QWidget *window)
{
    // Windows reports activation synchronously.
    return window && window->isActiveWindow();
}

// On Windows the taskbar button flashes until the window is activated.

#include "ui/WindowAttention.h"

#include <QApplication>
#include <QString>
#include <QWidget>

void requestAttention(QWidget *window)
{
    QApplication::alert(window);
}

// A program whose notification the user clicked may come to the front.
void bringToFront(QWidget *window, const QString &)
{
    if (!window)
        return;
    window->showNormal();
    window->raise();
    window->activateWindow();
}

// On Windows the taskbar button flashes until the window is activated.

#include "ui/WindowAttention.h"

#include <QApplication>

void requestAttention(QWidget *window)
{
    QApplication::alert(window);
}

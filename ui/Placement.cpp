/*
 * Centres a window on the rectangle chosen by the caller, keeping its size; without any screen it
 * stays put.
 */
#include "ui/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void centreWindow(QWidget *window, CentreOn where)
{
    QWidget *parent = window->parentWidget();
    QScreen *screen = parent ? parent->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect target = where == CentreOn::Desktop ? screen->virtualGeometry()
        : where == CentreOn::AvailableScreen        ? screen->availableGeometry()
                                                    : screen->geometry();
    QRect area(QPoint(), window->size());
    // On a 1920x1080 screen at the origin, a 400x300 window lands at (760, 390).
    area.moveCenter(target.center());
    window->setGeometry(area);
}

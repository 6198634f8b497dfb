/*
 * Prepares a dialog each time the program shows it: prepareShowing() runs first, so the one-time
 * centring uses the size it leaves, and the control it returns then gets the focus.
 */
#include "ui/InfoDialog.h"

#include <QKeyEvent>
#include <QShowEvent>

// CustomizeWindowHint turns off the default title bar buttons, so only the title is asked for and
// no close button.
InfoDialog::InfoDialog(CentreOn centreOn, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_centreOn(centreOn)
{ }

void InfoDialog::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; they must not prepare the contents again or move the focus.
    if (!event->spontaneous()) {
        QWidget *focus = prepareShowing();
        if (!m_placed) {
            centreWindow(this, m_centreOn);
            m_placed = true;
        }
        focus->setFocus();
    }
    QDialog::showEvent(event);
}

void InfoDialog::keyPressEvent(QKeyEvent *event)
{
    // No button cancels these windows: Escape does nothing, only OK closes them.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

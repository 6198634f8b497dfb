/*
 * Gives an already set up form its run-time look and its Enter key. The one-time finishing sets
 * the fonts first, because the captions are then fitted with them. Edits are recoloured at each
 * change of state, and an event filter on the window turns Enter into a click.
 */
#include "ui/MainFormLook.h"

#include "ui/AssetImage.h"
#include "ui/ClassicLook.h"
#include "ui/Fonts.h"
#include "ui_mainform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>

void finishMainFormLook(Ui::TFrmMain &form, QMainWindow &window)
{
    applyDesignFonts(&window);
    window.layout()->setSizeConstraint(QLayout::SetFixedSize); // not resizable, no maximise
    for (QLabel *label : {form.LaName, form.LaParameter, form.LaStunden, form.LaMinuten, form.LaSekunden})
        fitCaptionToDesignedWidth(label, label->width()); // the form holds the designed width

    form.BtnStart->setIcon(QIcon(assetPixmap(QStringLiteral(":/ui/start-glyph.png"), "PNG")));
    form.Image1->setPixmap(assetPixmapWithin(QStringLiteral(":/ui/banner.png"), "PNG", form.Image1->size()));

    form.Programm1->setDefaultAction(form.Beenden1); // shown in bold
    // Captions in the group boxes' frame lines, and a visible separator line
    // at the top of "Programm". Made after the controls, so it outlives them.
    auto *look = new ClassicLookStyle;
    look->setParent(&window);
    for (QWidget *w : std::initializer_list<QWidget *>{form.GrAktion, form.GrZeit, form.Programm1, form.Hilfe1})
        w->setStyle(look);
}

void showEditEnabled(QLineEdit *edit, bool enabled)
{
    edit->setEnabled(enabled);
    // Taken from the application's palette, since the edit's own Base colour is overwritten by
    // each call.
    const QColor background = QApplication::palette().color(enabled ? QPalette::Base : QPalette::Button);
    QPalette palette = edit->palette();
    // Setting all three groups keeps the colour the same when the window loses activation.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    edit->setPalette(palette);
}

EnterClicksButton::EnterClicksButton(QMainWindow &window, QPushButton *defaultButton)
    : QObject(&window), m_window(window), m_default(defaultButton)
{
    window.installEventFilter(this);
}

bool EnterClicksButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that one is masked out; Ctrl+Enter, for
    // example, goes on to the window.
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *focusedButton = qobject_cast<QPushButton *>(m_window.focusWidget());
    QPushButton *target = focusedButton ? focusedButton : m_default;
    // A focused button that is disabled gets no click, and the default button does not step in for
    // it.
    if (target->isEnabled() && target->isVisible())
        target->click();
    // Plain Enter is consumed even when nothing was clicked.
    return true;
}

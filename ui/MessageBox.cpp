#include "ui/MessageBox.h"

#include <QPushButton>

ProgramMessageBox::ProgramMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent)
    : QMessageBox(icon, title, QString(), QMessageBox::NoButton, parent)
{
    setTextFormat(Qt::PlainText); // the text may quote what the user typed
    setText(text);
    // A button of our own: the standard one carries an icon under some styles.
    QPushButton *ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    setDefaultButton(ok);
    setEscapeButton(ok);
}

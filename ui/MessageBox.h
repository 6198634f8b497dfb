#pragma once
// The program's message boxes, all alike: a title, an icon, the text as plain
// text and one "OK" button, without an icon of its own, which both Enter and
// Escape press.

#include <QMessageBox>

class ProgramMessageBox : public QMessageBox {
public:
    ProgramMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent = nullptr);
};

#pragma once
// The program's message boxes, all alike: a title, an icon, the text as plain
// text and one "OK" button, without an icon of its own, which both Enter and
// Escape press. Each is wide enough that a window manager's title bar shows
// its whole title, however short the text.

#include <QMessageBox>

class ProgramMessageBox : public QMessageBox {
public:
    ProgramMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent = nullptr);

    // The width a title bar needs for the title: the title in bold, and room
    // for the window menu's icon and three buttons beside it.
    int titleBarWidth() const;

protected:
    void showEvent(QShowEvent *event) override;
    // False for a box that is wide anyway and sizes itself.
    virtual bool needsRoomForTitle() const { return true; }
};

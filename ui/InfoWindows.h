#pragma once
// The About and Info windows that the main window's menu shows modally. Given
// as they are, or as makers called when the menu first asks for one (never
// at start-up: most runs never show them): each window is made once, and the
// About window always before the Info window.

#include <QDialog>

#include <functional>

class InfoWindows {
public:
    using WindowMaker = std::function<QDialog *()>;

    void set(QDialog *about, QDialog *help);
    void setMakers(WindowMaker makeAbout, WindowMaker makeHelp);
    // The windows, made now if not yet; null when there is none to show.
    QDialog *about();
    QDialog *help();

private:
    QDialog *m_about = nullptr;
    QDialog *m_help = nullptr;
    WindowMaker m_makeAbout;
    WindowMaker m_makeHelp;
};

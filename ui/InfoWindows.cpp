/*
 * Hands out two dialogs, each given ready-made or built by its maker on the first request and kept
 * from then on.
 */
#include "ui/InfoWindows.h"

void InfoWindows::set(QDialog *about, QDialog *help)
{
    m_about = about;
    m_help = help;
}

void InfoWindows::setMakers(WindowMaker makeAbout, WindowMaker makeHelp)
{
    m_makeAbout = std::move(makeAbout);
    m_makeHelp = std::move(makeHelp);
}

QDialog *InfoWindows::about()
{
    // The maker is emptied before it runs, so a nested call cannot start it again.
    if (!m_about && m_makeAbout)
        m_about = std::exchange(m_makeAbout, nullptr)();
    return m_about;
}

QDialog *InfoWindows::help()
{
    if (!m_help && m_makeHelp) {
        about(); // the windows come into being in their fixed order
        m_help = std::exchange(m_makeHelp, nullptr)();
    }
    return m_help;
}

#pragma once

class QApplication;

// Settings for the display connection; called before the QApplication exists.
// On X11 the window is repainted with plain image transfers instead of shared
// memory: a shared-memory repaint makes the X server send a completion event
// back, which wakes the program a second time on every tick, while the repaint
// itself (the time display) is small. A value already in the environment wins.
void prepareDisplayConnection();
// Takes back from the environment what prepareDisplayConnection set, once the
// QApplication exists, so that started programs do not inherit it.
void forgetDisplayConnectionSettings();

// Fixes the options file's path, creates and shows the main window, runs the
// event loop until the main window closes, and cleans up. The About and Info
// windows are made when the menu first shows one, the About window first.
// Returns the process's exit code.
int runLumboTimer(QApplication &app);

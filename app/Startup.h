#pragma once

class QApplication;

// Fixes the options file's path, creates the main, About and Info windows in
// that order, runs the event loop until the main window closes, and cleans up.
// Returns the process's exit code.
int runLumboTimer(QApplication &app);

#pragma once
// What screen readers announce for the controls of the three windows: a German
// name for each control, and a description where the caption says too little
// ("..." buttons, the time edits, the time display, the picture, the links).
// All of it is in one table in AccessibleNames.cpp; each window applies its
// rows at the end of its constructor.
//
// Controls whose caption changes while the program runs (START/Stop, Pause/
// Weiter, the time display, the version and the two links) and the main
// window, whose title does, get no fixed name: their accessible name is their
// current caption or title, so it never goes stale.

class QWidget;

// Sets the names and descriptions of window (found by its object name) and of
// its controls (found by theirs).
void applyAccessibleNames(QWidget *window);

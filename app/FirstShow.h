#pragma once
// What happens once the main window has been drawn for the first time.

#include <functional>

class QWidget;

// Runs work once, right after the window's first exposure has been handled
// (and so its first picture drawn), or after a second at the latest should
// the window system never expose it. Call after window->show(). The work is
// dropped if the window is destroyed first.
void runAfterFirstShow(QWidget *window, std::function<void()> work);

// A hook for the start-up benchmark: when the environment variable
// LUMBO_REPORT_SHOWN is set, the program prints one line "shown <ns>" to
// standard output once the window has been exposed and painted for the first
// time, <ns> being the monotonic clock (std::chrono::steady_clock) in
// nanoseconds. Without the variable nothing is installed.
// Call after window->show(), before the event loop runs, and after any
// runAfterFirstShow whose work should not count as start-up: the watcher
// installed last sees the exposure first, and its report is queued first.
void reportFirstShowIfAsked(QWidget *window);

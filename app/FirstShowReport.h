#pragma once
// A hook for the start-up benchmark: when the environment variable
// LUMBO_REPORT_SHOWN is set, the program prints one line "shown <ns>" to
// standard output once the window has been exposed and painted for the first
// time, <ns> being the monotonic clock (std::chrono::steady_clock) in
// nanoseconds. Without the variable nothing is installed.

class QWidget;

// Call after window->show(), before the event loop runs.
void reportFirstShowIfAsked(QWidget *window);

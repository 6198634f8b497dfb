#pragma once
// Requests from outside the window to end the program. One class per
// operating system: EndRequests_linux.cpp, EndRequests_windows.cpp.

#include <functional>
#include <memory>

class EndRequests {
public:
    virtual ~EndRequests() = default;
};

// While the returned object lives, each request calls onEnd from the event
// loop (never from a signal handler). On Linux the requests are the signals
// SIGTERM (kill, a logout, the system going down), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (its terminal closed); their default handling ends the
// process at once and leaves the notifications on screen, the sleep block
// and the launcher's progress behind. On Windows the window system asks the
// window itself to close, so there is nothing to watch.
std::unique_ptr<EndRequests> makeEndRequests(std::function<void()> onEnd);

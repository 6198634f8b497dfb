// The session's end reaches the main window as a close request through Qt.

#include "app/EndRequests.h"

namespace {

class WindowOnlyEndRequests final : public EndRequests { };

} // namespace

std::unique_ptr<EndRequests> makeEndRequests(std::function<void()> onEnd)
{
    (void)onEnd;
    return std::make_unique<WindowOnlyEndRequests>();
}

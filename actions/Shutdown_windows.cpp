// Restart and power-off on Windows: enable the shutdown privilege of this
// process, then ask the system with ExitWindowsEx. Only the NT family is
// served (Qt 6 runs on nothing else), so nothing is terminated beforehand.

#include "actions/Shutdown.h"

#include <windows.h>

namespace {

class ExitWindowsShutdown final : public ComputerShutdown {
public:
    bool ShutdownComputer(quint32 Flags) override;
};

} // namespace

bool ExitWindowsShutdown::ShutdownComputer(quint32 Flags)
{
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        TOKEN_PRIVILEGES request{};
        if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &request.Privileges[0].Luid)) {
            request.PrivilegeCount = 1;
            request.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
            // An account without the privilege makes this a partial success;
            // the request below is made all the same and its answer counts.
            AdjustTokenPrivileges(token, FALSE, &request, 0, nullptr, nullptr);
        }
        CloseHandle(token);
    }
    // Returns once the system has taken the request, without waiting for it.
    return ExitWindowsEx(static_cast<UINT>(Flags), 0) != 0;
}

std::unique_ptr<ComputerShutdown> makeComputerShutdown()
{
    return std::make_unique<ExitWindowsShutdown>();
}

#pragma once
// Asking the operating system for a forced restart or power-off.
// One class per operating system: Shutdown_linux.cpp, Shutdown_windows.cpp.

#include <QtGlobal>

#include <memory>

namespace ShutdownFlags {
constexpr quint32 Reboot = 0x02;
constexpr quint32 Force = 0x04;
constexpr quint32 PowerOff = 0x08;
constexpr quint32 ForcedRestart = Reboot | Force;    // 6
constexpr quint32 ForcedPowerOff = PowerOff | Force; // 12
} // namespace ShutdownFlags

class ComputerShutdown {
public:
    virtual ~ComputerShutdown() = default;
    // Makes one request and returns without waiting for the system to go down.
    // True when the request was handed over; every failure is silent.
    virtual bool ShutdownComputer(quint32 Flags) = 0;
};

// The operating system's own.
std::unique_ptr<ComputerShutdown> makeComputerShutdown();

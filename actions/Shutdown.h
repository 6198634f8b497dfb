#pragma once
// Asking the operating system for a forced restart or power-off.
// One implementation file per operating system: Shutdown_linux.cpp, Shutdown_windows.cpp.

#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;

namespace ShutdownFlags {
constexpr quint32 Reboot = 0x02;
constexpr quint32 Force = 0x04;
constexpr quint32 PowerOff = 0x08;
constexpr quint32 ForcedRestart = Reboot | Force;    // 6
constexpr quint32 ForcedPowerOff = PowerOff | Force; // 12
} // namespace ShutdownFlags

// Makes one request and returns without waiting for the system to go down.
// True when the request was handed over; every failure is silent.
bool ShutdownComputer(quint32 Flags);

// Receives the system's answer to whether it would carry out a restart or
// power-off now: "yes", "no" (not for this user), "challenge" (only with a
// password), "na" (not available on this system).
using ShutdownAnswerHandler = std::function<void(const QString &answer)>;
// Asks in the background and returns at once. The handler runs later, at most
// once, while context lives; never when nobody answers.
void askShutdownAllowed(quint32 Flags, QObject *context, ShutdownAnswerHandler handler);

class ComputerShutdown {
public:
    virtual ~ComputerShutdown() = default;
    virtual bool ShutdownComputer(quint32 flags) { return ::ShutdownComputer(flags); }
    virtual void askAllowed(quint32 flags, QObject *context, ShutdownAnswerHandler handler)
    {
        ::askShutdownAllowed(flags, context, std::move(handler));
    }
};

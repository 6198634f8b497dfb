#pragma once
// Asking the operating system for a forced restart or power-off.
// One class per operating system: Shutdown_linux.cpp, Shutdown_windows.cpp.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

// Receives the system's answer to whether it would carry out a restart or
// power-off now: "yes", "no" (not for this user), "challenge" (only with a
// password), "na" (not available on this system), or ShutdownAnswers::Unreachable.
using ShutdownAnswerHandler = std::function<void(const QString &answer)>;

namespace ShutdownAnswers {
// Nothing that could carry it out can be reached: no system bus, a bus that
// does not answer, or no login manager on it.
inline constexpr char Unreachable[] = "unreachable";
} // namespace ShutdownAnswers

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
    // Asks in the background whether the system would carry out the request
    // now, and returns at once, whatever the buses do. The handler runs
    // later, at most once, while context lives; never when the login manager
    // is there and does not answer.
    virtual void askAllowed(quint32 Flags, QObject *context, ShutdownAnswerHandler handler) = 0;
};

// The operating system's own.
std::unique_ptr<ComputerShutdown> makeComputerShutdown();

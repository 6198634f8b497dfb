#pragma once
// A desktop notification at expiry, for a user who is working in another
// window: on today's desktops a program may not raise its own window over
// theirs. One class per operating system: DesktopNotification_linux.cpp,
// DesktopNotification_windows.cpp.
//
// Everything here is asynchronous and silent: without a notification service
// nothing happens, and no call waits for an answer (but see withdrawAtExit).
// The notification shown is withdrawn when the object is destroyed.

#include <QString>

#include <memory>

class DesktopNotification {
public:
    DesktopNotification() = default;
    virtual ~DesktopNotification() = default;
    DesktopNotification(const DesktopNotification &) = delete;
    DesktopNotification &operator=(const DesktopNotification &) = delete;

    // Shows one notification with the program's name and icon, the summary and,
    // unless it is empty, the body as plain text. It replaces the one shown before.
    virtual void show(const QString &summary, const QString &body) = 0;
    // Takes the shown notification away again; harmless when there is none.
    virtual void withdraw() = 0;
    // As withdraw(), when the program ends: the request has to leave the
    // process before it exits, so this waits for it, at most 100 ms.
    virtual void withdrawAtExit() = 0;
};

// The operating system's own.
std::unique_ptr<DesktopNotification> makeDesktopNotification();

#pragma once
// A desktop notification at expiry, for a user who is working in another
// window: on today's desktops a program may not raise its own window over
// theirs. One class per operating system: DesktopNotification_linux.cpp,
// DesktopNotification_windows.cpp.
//
// Everything here is asynchronous and silent: without a notification service
// nothing happens, and no call waits for an answer. The notification shown
// is withdrawn when the object is destroyed: that request has to leave the
// process before it ends, so the destructor waits for it, at most 100 ms.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A click on an action of the shown notification: its key, and the token
// with which the desktop lets the program bring its window forward (empty
// when the desktop gives none).
using NotificationActionHandler = std::function<void(const QString &key, const QString &activationToken)>;

class DesktopNotification {
public:
    DesktopNotification() = default;
    virtual ~DesktopNotification() = default;
    DesktopNotification(const DesktopNotification &) = delete;
    DesktopNotification &operator=(const DesktopNotification &) = delete;

    // Shows one notification with the program's name and icon, the summary and,
    // unless it is empty, the body as plain text. It replaces the one shown before.
    virtual void show(const QString &summary, const QString &body) = 0;
    // As show(), with actions: pairs of key and label. The key "default" is a
    // click on the notification itself; its label is not shown.
    virtual void showWithActions(const QString &summary, const QString &body, const QStringList &actions) = 0;
    // As showWithActions(), but changes the shown notification in place where
    // the desktop can, so the user sees one notification told anew.
    virtual void update(const QString &summary, const QString &body, const QStringList &actions)
    {
        showWithActions(summary, body, actions);
    }
    // Receives the clicks on the actions of the shown notification.
    void setActionHandler(NotificationActionHandler handler) { m_actionHandler = std::move(handler); }
    // Takes the shown notification away again; harmless when there is none.
    virtual void withdraw() = 0;

protected:
    NotificationActionHandler m_actionHandler;
};

// The operating system's own.
std::unique_ptr<DesktopNotification> makeDesktopNotification();

#pragma once
// The session bus and the system bus, as the desktop services of this program
// reach them. Connecting never starts a bus, and a bus that does not answer is
// not waited for longer than the caller allows.

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QString>

#include <functional>

class QObject;

// The session bus address from the environment, as libdbus finds it, but
// never its "autolaunch", which could start a bus daemon and wait for it.
// Empty when there is none.
QString sessionBusAddress();
// One connection per bus address, made again when the bus went away, if the
// bus answers a knock within 2 s; otherwise a connection that is not connected.
QDBusConnection sessionBusAt(const QString &address);
// The session bus of this moment; not connected when there is none.
QDBusConnection sessionBus();

QString systemBusAddress();
// The system bus, when it answers the first step of a connection before the
// deadline; otherwise a connection that is not connected. A bus that left the
// last knock unanswered is not waited for again until it answers it.
QDBusConnection systemBus(const QDeadlineTimer &deadline);

// Hands the bus to `use` without ever waiting for it: at once when a live
// connection is there (or the bus is known to hang), otherwise once a knock,
// answered in the background within budgetMs, has told whether it works.
// `use` gets a connection that is not connected when there is no bus or it
// did not answer; it is not called once `context` is gone.
using BusUser = std::function<void(QDBusConnection)>;
void withSessionBus(QObject *context, BusUser use);
void withSystemBus(QObject *context, int budgetMs, BusUser use);

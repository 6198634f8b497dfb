// Restart and power-off through the login manager (systemd-logind or elogind)
// on the system bus. The request is sent and not waited for; whatever the
// login manager later answers is ignored, like every other failure here.

#include "actions/Shutdown.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace {

const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManager = QStringLiteral("org.freedesktop.login1.Manager");

// The bus daemon itself answers at once; this only bounds a hung daemon.
constexpr int BusQueryTimeoutMs = 2000;

QString systemBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket")
                             : address;
}

// One connection per bus address, made again when the bus went away (the
// system bus may have been restarted during a long countdown).
QDBusConnection systemBus()
{
    const QString address = systemBusAddress();
    const QString name = QStringLiteral("lumbo-system-bus ") + address;
    {
        QDBusConnection existing(name);
        if (existing.isConnected())
            return existing;
    }
    QDBusConnection::disconnectFromBus(name);
    return QDBusConnection::connectToBus(address, name);
}

bool hasLoginManager(const QDBusConnection &bus)
{
    auto ask = [&](const QString &method, const QVariantList &arguments) {
        QDBusMessage query = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), method);
        query.setArguments(arguments);
        return bus.call(query, QDBus::Block, BusQueryTimeoutMs);
    };
    const QDBusMessage owner = ask(QStringLiteral("NameHasOwner"), {LoginService});
    if (owner.type() == QDBusMessage::ReplyMessage && owner.arguments().value(0).toBool())
        return true;
    // Not running yet, but the bus would start it on the first call.
    const QDBusMessage activatable = ask(QStringLiteral("ListActivatableNames"), {});
    return activatable.type() == QDBusMessage::ReplyMessage
        && activatable.arguments().value(0).toStringList().contains(LoginService);
}

} // namespace

bool ShutdownComputer(quint32 Flags)
{
    QString method;
    if (Flags & ShutdownFlags::PowerOff)
        method = QStringLiteral("PowerOff");
    else if (Flags & ShutdownFlags::Reboot)
        method = QStringLiteral("Reboot");
    else
        return false;

    QDBusConnection bus = systemBus();
    if (!bus.isConnected() || !hasLoginManager(bus))
        return false;

    // false: no interactive authentication prompt; the request is forced or refused.
    QDBusMessage request = QDBusMessage::createMethodCall(LoginService, LoginPath, LoginManager, method);
    request.setArguments({false});
    return bus.send(request);
}

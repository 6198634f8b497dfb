// Restart and power-off through the login manager (systemd-logind or elogind)
// on the system bus. The request is sent and not waited for; whatever the
// login manager later answers is ignored, like every other failure here.
//
// The window waits for the bus at most BusBudgetMs per request. Qt's bus
// connection has no timeout of its own (a bus that takes the connection and
// never answers holds it for half a minute), so the bus is first knocked at
// with a socket of our own: only a bus that answers within the budget is
// connected to. A bus that left our last knock unanswered is not waited for
// again until it answers it, so restart and power-off together wait once.

#include "actions/Shutdown.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QString>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManager = QStringLiteral("org.freedesktop.login1.Manager");

// The bus daemon itself answers at once; this only bounds a hung daemon.
constexpr int BusBudgetMs = 2000;

QString systemBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket") : address;
}

// The socket of a D-Bus address "unix:path=..." or "unix:abstract=...", the
// first such entry of the list; false for other transports.
bool unixSocketAddress(const QString &busAddress, sockaddr_un &socketAddress, socklen_t &length)
{
    for (const QString &entry : busAddress.split(u';', Qt::SkipEmptyParts)) {
        if (!entry.startsWith(u"unix:"))
            continue;
        for (const QString &pair : entry.mid(5).split(u',')) {
            const QString key = pair.section(u'=', 0, 0);
            if (key != u"path" && key != u"abstract")
                continue;
            // Values are percent-encoded in D-Bus addresses.
            const QByteArray value = QByteArray::fromPercentEncoding(pair.section(u'=', 1).toUtf8());
            const bool abstract = key == u"abstract";
            if (value.isEmpty() || value.size() + 1 > qsizetype(sizeof socketAddress.sun_path))
                return false;
            std::memset(&socketAddress, 0, sizeof socketAddress);
            socketAddress.sun_family = AF_UNIX;
            std::memcpy(socketAddress.sun_path + (abstract ? 1 : 0), value.constData(), value.size());
            length = socklen_t(offsetof(sockaddr_un, sun_path) + value.size() + (abstract ? 1 : 0));
            return true;
        }
    }
    return false;
}

// A knock the bus has not answered yet, kept to see whether it ever does.
struct UnansweredKnock {
    QString address;
    int socket = -1;
};
UnansweredKnock g_unanswered;

void forgetUnansweredKnock()
{
    if (g_unanswered.socket >= 0)
        ::close(g_unanswered.socket);
    g_unanswered = {};
}

bool hasAnswered(int socket, int timeoutMs)
{
    pollfd p{socket, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&p, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Whether the bus at the address answers the first step of a connection (the
// authentication greeting) before the deadline. Addresses that are not local
// sockets are not knocked at.
bool busAnswers(const QString &address, const QDeadlineTimer &deadline)
{
    if (g_unanswered.socket >= 0) {
        if (g_unanswered.address == address && !hasAnswered(g_unanswered.socket, 0))
            return false; // still hung: no second wait
        forgetUnansweredKnock();
    }
    sockaddr_un socketAddress;
    socklen_t length = 0;
    if (!unixSocketAddress(address, socketAddress, length))
        return true;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return false;
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&socketAddress), length) != 0) {
        pollfd p{socket, POLLOUT, 0};
        if ((errno != EINPROGRESS && errno != EAGAIN) || ::poll(&p, 1, int(deadline.remainingTime())) <= 0) {
            ::close(socket);
            return false;
        }
    }
    // A NUL byte, then a request to authenticate as this user; any answer,
    // even a refusal, shows that the bus is at work.
    const QByteArray greeting = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(uint(::getuid())).toHex()
        + "\r\n";
    if (::send(socket, greeting.constData(), size_t(greeting.size()), MSG_NOSIGNAL) != greeting.size()) {
        ::close(socket);
        return false;
    }
    if (!hasAnswered(socket, int(qMax<qint64>(0, deadline.remainingTime())))) {
        g_unanswered = {address, socket};
        return false;
    }
    ::close(socket);
    return true;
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

bool hasLoginManager(const QDBusConnection &bus, const QDeadlineTimer &deadline)
{
    auto ask = [&](const QString &method, const QVariantList &arguments) {
        QDBusMessage query = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                            QStringLiteral("/org/freedesktop/DBus"),
                                                            QStringLiteral("org.freedesktop.DBus"), method);
        query.setArguments(arguments);
        return bus.call(query, QDBus::Block, int(qMax<qint64>(1, deadline.remainingTime())));
    };
    const QDBusMessage owner = ask(QStringLiteral("NameHasOwner"), {LoginService});
    if (owner.type() == QDBusMessage::ReplyMessage && owner.arguments().value(0).toBool())
        return true;
    // Not running yet, but the bus would start it on the first call.
    const QDBusMessage activatable = ask(QStringLiteral("ListActivatableNames"), {});
    return activatable.type() == QDBusMessage::ReplyMessage
        && activatable.arguments().value(0).toStringList().contains(LoginService);
}

class LogindShutdown final : public ComputerShutdown {
public:
    bool ShutdownComputer(quint32 Flags) override;
};

} // namespace

bool LogindShutdown::ShutdownComputer(quint32 Flags)
{
    QString method;
    if (Flags & ShutdownFlags::PowerOff)
        method = QStringLiteral("PowerOff");
    else if (Flags & ShutdownFlags::Reboot)
        method = QStringLiteral("Reboot");
    else
        return false;

    const QDeadlineTimer deadline(BusBudgetMs);
    if (!busAnswers(systemBusAddress(), deadline))
        return false;
    QDBusConnection bus = systemBus();
    if (!bus.isConnected() || !hasLoginManager(bus, deadline))
        return false;

    // false: no interactive authentication prompt; the request is forced or refused.
    QDBusMessage request = QDBusMessage::createMethodCall(LoginService, LoginPath, LoginManager, method);
    request.setArguments({false});
    return bus.send(request);
}

std::unique_ptr<ComputerShutdown> makeComputerShutdown()
{
    return std::make_unique<LogindShutdown>();
}

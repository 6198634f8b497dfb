// Qt's bus connection has no timeout of its own: a bus that takes the
// connection and never answers holds it for half a minute. So a bus is first
// knocked at with a socket of our own, and only a bus that answers within the
// budget is connected to. A live connection is used without a knock.

#include "actions/Buses_linux.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The session bus daemon answers at once; this only bounds a hung one.
constexpr int SessionBusBudgetMs = 2000;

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

// Knocks the buses have not answered yet, by address, kept to see whether they ever do.
QHash<QString, int> g_unanswered;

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
    if (const auto knock = g_unanswered.constFind(address); knock != g_unanswered.constEnd()) {
        if (!hasAnswered(*knock, 0))
            return false; // still hung: no second wait
        ::close(*knock);
        g_unanswered.remove(address);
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
        g_unanswered.insert(address, socket);
        return false;
    }
    ::close(socket);
    return true;
}

// The live connection to the bus, or a new one if the bus answers a knock
// before the deadline.
QDBusConnection connectionTo(const QString &kind, const QString &address, const QDeadlineTimer &deadline)
{
    const QString name = QStringLiteral("lumbo-%1-bus %2").arg(kind, address);
    {
        QDBusConnection existing(name);
        if (existing.isConnected())
            return existing;
    }
    QDBusConnection::disconnectFromBus(name);
    if (!busAnswers(address, deadline))
        return QDBusConnection(QStringLiteral("lumbo-no-bus"));
    return QDBusConnection::connectToBus(address, name);
}

} // namespace

QString sessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists())
        return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    return QString();
}

QDBusConnection sessionBusAt(const QString &address)
{
    if (address.isEmpty())
        return QDBusConnection(QStringLiteral("lumbo-no-bus"));
    return connectionTo(QStringLiteral("session"), address, QDeadlineTimer(SessionBusBudgetMs));
}

QDBusConnection sessionBus()
{
    return sessionBusAt(sessionBusAddress());
}

QString systemBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket") : address;
}

QDBusConnection systemBus(const QDeadlineTimer &deadline)
{
    // The system bus may have been restarted during a long countdown: the
    // connection is made again then.
    return connectionTo(QStringLiteral("system"), systemBusAddress(), deadline);
}

// Qt's bus connection has no timeout of its own: a bus that takes the
// connection and never answers holds it for half a minute. So a bus is first
// knocked at with a socket of our own, and only a bus that answers within the
// budget is connected to. A live connection is used without a knock.

#include "actions/Buses_linux.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcBus, "lumbo.bus", QtWarningMsg)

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

// A socket that has knocked at the bus at the address, or -1 when the bus
// cannot be reached at all. Addresses that are not local sockets are not
// knocked at (notLocal is set).
int knock(const QString &address, bool &notLocal)
{
    notLocal = false;
    sockaddr_un socketAddress;
    socklen_t length = 0;
    if (!unixSocketAddress(address, socketAddress, length)) {
        notLocal = true;
        return -1;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return -1;
    // A local socket connects at once or not at all; a full backlog (EAGAIN)
    // is a bus that does not take connections.
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&socketAddress), length) != 0) {
        ::close(socket);
        return -1;
    }
    // A NUL byte, then a request to authenticate as this user; any answer,
    // even a refusal, shows that the bus is at work.
    const QByteArray greeting = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(uint(::getuid())).toHex()
        + "\r\n";
    if (::send(socket, greeting.constData(), size_t(greeting.size()), MSG_NOSIGNAL) != greeting.size()) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Whether a bus that left its last knock unanswered hangs still; a bus that
// has answered it since is knocked at again.
bool stillHung(const QString &address)
{
    const auto knock = g_unanswered.constFind(address);
    if (knock == g_unanswered.constEnd())
        return false;
    if (!hasAnswered(*knock, 0))
        return true;
    ::close(*knock);
    g_unanswered.remove(address);
    return false;
}

class PendingKnock;
// The knocks under way in the background, by address.
QHash<QString, PendingKnock *> g_pending;

// Whether the bus at the address answers the first step of a connection (the
// authentication greeting) before the deadline.
bool busAnswers(const QString &address, const QDeadlineTimer &deadline)
{
    if (stillHung(address))
        return false; // no second wait
    if (g_pending.contains(address))
        return false; // still unanswered in the background: not waited for twice
    bool notLocal = false;
    const int socket = knock(address, notLocal);
    if (socket < 0)
        return notLocal;
    if (!hasAnswered(socket, int(qMax<qint64>(0, deadline.remainingTime())))) {
        g_unanswered.insert(address, socket);
        return false;
    }
    ::close(socket);
    return true;
}

QString connectionName(const QString &kind, const QString &address)
{
    return QStringLiteral("lumbo-%1-bus %2").arg(kind, address);
}

QDBusConnection notConnected()
{
    return QDBusConnection(QStringLiteral("lumbo-no-bus"));
}

// A knock under way in the background, and who waits for its outcome.
class PendingKnock : public QObject {
public:
    PendingKnock(const QString &kind, const QString &address, int socket, int budgetMs)
        : m_kind(kind), m_address(address), m_socket(socket), m_notifier(socket, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { finish(true); });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { finish(false); });
        m_deadline.start(budgetMs);
    }
    void add(QObject *context, BusUser use) { m_waiting.append({context, std::move(use)}); }

private:
    void finish(bool answered);

    QString m_kind;
    QString m_address;
    int m_socket;
    QSocketNotifier m_notifier;
    QTimer m_deadline;
    QList<std::pair<QPointer<QObject>, BusUser>> m_waiting;
};

void PendingKnock::finish(bool answered)
{
    m_notifier.setEnabled(false);
    m_deadline.stop();
    g_pending.remove(m_address);
    qCDebug(lcBus) << m_kind << "bus" << m_address << (answered ? "answered the knock" : "did not answer in time");
    QDBusConnection bus = notConnected();
    if (answered) {
        ::close(m_socket);
        bus = QDBusConnection::connectToBus(m_address, connectionName(m_kind, m_address));
    } else {
        g_unanswered.insert(m_address, m_socket); // not waited for again until it answers
    }
    for (const auto &[context, use] : std::as_const(m_waiting)) {
        if (context)
            use(bus);
    }
    deleteLater();
}

void withBus(const QString &kind, const QString &address, int budgetMs, QObject *context, BusUser use)
{
    const QString name = connectionName(kind, address);
    {
        QDBusConnection existing(name);
        if (existing.isConnected())
            return use(existing);
    }
    if (const auto pending = g_pending.constFind(address); pending != g_pending.constEnd())
        return (*pending)->add(context, std::move(use));
    QDBusConnection::disconnectFromBus(name);
    if (address.isEmpty() || stillHung(address))
        return use(notConnected());
    bool notLocal = false;
    const int socket = knock(address, notLocal);
    if (notLocal)
        return use(QDBusConnection::connectToBus(address, name));
    if (socket < 0)
        return use(notConnected());
    auto *pending = new PendingKnock(kind, address, socket, budgetMs);
    g_pending.insert(address, pending);
    pending->add(context, std::move(use));
}

// The live connection to the bus, or a new one if the bus answers a knock
// before the deadline.
QDBusConnection connectionTo(const QString &kind, const QString &address, const QDeadlineTimer &deadline)
{
    const QString name = connectionName(kind, address);
    {
        QDBusConnection existing(name);
        if (existing.isConnected())
            return existing;
    }
    QDBusConnection::disconnectFromBus(name);
    if (!busAnswers(address, deadline))
        return notConnected();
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
        return notConnected();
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

void withSessionBus(QObject *context, BusUser use)
{
    withBus(QStringLiteral("session"), sessionBusAddress(), SessionBusBudgetMs, context, std::move(use));
}

void withSystemBus(QObject *context, int budgetMs, BusUser use)
{
    withBus(QStringLiteral("system"), systemBusAddress(), budgetMs, context, std::move(use));
}

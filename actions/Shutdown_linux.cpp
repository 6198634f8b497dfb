// Restart and power-off through the login manager (systemd-logind or elogind)
// on the system bus. The request is sent and not waited for; whatever the
// login manager later answers is ignored, like every other failure here.
//
// The window waits for the bus at most BusBudgetMs per request: only a bus
// that answers a knock within it is connected to (Buses_linux.cpp), and a bus
// that left the last knock unanswered is not waited for again until it
// answers it, so restart and power-off together wait once.

#include "actions/Shutdown.h"

#include "actions/Buses_linux.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QString>

namespace {

const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManager = QStringLiteral("org.freedesktop.login1.Manager");

// The bus daemon itself answers at once; this only bounds a hung daemon.
constexpr int BusBudgetMs = 2000;
// How long the login manager's answer to a question is awaited in the background.
constexpr int AnswerTimeoutMs = 10000;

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
    void askAllowed(quint32 Flags, QObject *context, ShutdownAnswerHandler handler) override;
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
    QDBusConnection bus = systemBus(deadline);
    if (!bus.isConnected() || !hasLoginManager(bus, deadline))
        return false;

    // false: no interactive authentication prompt; the request is forced or refused.
    QDBusMessage request = QDBusMessage::createMethodCall(LoginService, LoginPath, LoginManager, method);
    request.setArguments({false});
    return bus.send(request);
}

void LogindShutdown::askAllowed(quint32 Flags, QObject *context, ShutdownAnswerHandler handler)
{
    QString method;
    if (Flags & ShutdownFlags::PowerOff)
        method = QStringLiteral("CanPowerOff");
    else if (Flags & ShutdownFlags::Reboot)
        method = QStringLiteral("CanReboot");
    else
        return;
    // Asked in the background: START never waits for the system bus.
    withSystemBus(context, BusBudgetMs, [context, method, handler = std::move(handler)](QDBusConnection bus) {
        if (!bus.isConnected()) {
            handler(QString::fromLatin1(ShutdownAnswers::Unreachable)); // no system bus, or one that does not answer
            return;
        }
        auto *watcher = new QDBusPendingCallWatcher(
            bus.asyncCall(QDBusMessage::createMethodCall(LoginService, LoginPath, LoginManager, method),
                          AnswerTimeoutMs),
            context);
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, context, [handler](QDBusPendingCallWatcher *watcher) {
                watcher->deleteLater();
                const QDBusPendingReply<QString> reply = *watcher;
                if (!reply.isError())
                    handler(reply.value());
                else if (reply.error().type() == QDBusError::ServiceUnknown)
                    handler(QString::fromLatin1(ShutdownAnswers::Unreachable)); // a bus without a login manager
            });
    });
}

std::unique_ptr<ComputerShutdown> makeComputerShutdown()
{
    return std::make_unique<LogindShutdown>();
}

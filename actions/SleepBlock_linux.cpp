// The sleep block on Linux: first through the desktop portal
// (org.freedesktop.portal.Inhibit, which GNOME, Plasma and sandboxes honour),
// else directly at the login manager, with a "block" lock on "sleep" (a
// "delay" lock would only hold a suspend off for a few seconds). Every call is
// asynchronous; an answer that comes after the block was released releases
// what it brought at once.
//
// The portal ends the block when the program's bus connection goes; the login
// manager when the lock's file descriptor is closed. Both happen when the
// process dies, however it dies.

#include "actions/SleepBlock.h"

#include "actions/Buses_linux.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QObject>
#include <QVariantMap>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString PortalRequest = QStringLiteral("org.freedesktop.portal.Request");
// The portal's flag for suspend.
constexpr quint32 InhibitSuspend = 4;

const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManager = QStringLiteral("org.freedesktop.login1.Manager");

// How long an answer is awaited in the background before the next way is tried.
constexpr int AnswerTimeoutMs = 5000;
// The system bus daemon answers at once; this only bounds a hung one.
constexpr int SystemBusBudgetMs = 2000;

class FreedesktopSleepBlock final : public SleepBlock {
public:
    ~FreedesktopSleepBlock() override { release(); }

    void hold(const QString &reason) override
    {
        release();
        const quint64 number = m_current;
        // Asked in the background: a bus that does not answer holds up nothing.
        withSessionBus(&m_answers, [this, reason, number](QDBusConnection bus) {
            if (number != m_current)
                return; // released meanwhile
            if (!bus.isConnected()) {
                holdAtLoginManager(reason, number);
                return;
            }
            holdAtPortal(bus, reason, number);
        });
    }

    void release() override
    {
        ++m_current;
        if (!m_portalRequest.isEmpty())
            closePortalRequest(m_portalAddress, m_portalRequest);
        m_portalRequest.clear();
        m_loginLock = QDBusUnixFileDescriptor(); // closing it ends the lock
    }

private:
    void holdAtPortal(QDBusConnection bus, const QString &reason, quint64 number)
    {
        const QString address = sessionBusAddress();
        QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, PortalInhibit,
                                                           QStringLiteral("Inhibit"));
        call.setArguments({QString(), // no parent window
                           InhibitSuspend, QVariantMap{{QStringLiteral("reason"), reason}}});
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, AnswerTimeoutMs), &m_answers);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_answers,
                         [this, reason, number, address](QDBusPendingCallWatcher *watcher) {
                             watcher->deleteLater();
                             const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
                             if (reply.isError()) {
                                 if (number == m_current)
                                     holdAtLoginManager(reason, number); // no portal
                                 return;
                             }
                             if (number == m_current) {
                                 m_portalAddress = address;
                                 m_portalRequest = reply.value().path();
                             } else {
                                 closePortalRequest(address, reply.value().path()); // released meanwhile
                             }
                         });
    }

    void holdAtLoginManager(const QString &reason, quint64 number)
    {
        withSystemBus(&m_answers, SystemBusBudgetMs,
                      [this, reason, number](QDBusConnection bus) { holdAtLoginManager(bus, reason, number); });
    }

    void holdAtLoginManager(QDBusConnection bus, const QString &reason, quint64 number)
    {
        if (!bus.isConnected() || number != m_current)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(LoginService, LoginPath, LoginManager,
                                                           QStringLiteral("Inhibit"));
        call.setArguments({QStringLiteral("sleep"), QStringLiteral("Lumbo Timer"), reason, QStringLiteral("block")});
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, AnswerTimeoutMs), &m_answers);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_answers,
                         [this, number](QDBusPendingCallWatcher *watcher) {
                             watcher->deleteLater();
                             const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
                             // An answer for a block released meanwhile is dropped, which closes it.
                             if (!reply.isError() && number == m_current)
                                 m_loginLock = reply.value();
                         });
    }

    static void closePortalRequest(const QString &address, const QString &request)
    {
        QDBusConnection bus = sessionBusAt(address);
        if (bus.isConnected())
            bus.send(QDBusMessage::createMethodCall(PortalService, request, PortalRequest, QStringLiteral("Close")));
    }

    // Receiver of the answers; destroying it drops the answers still to come.
    QObject m_answers;
    quint64 m_current = 0; // number of the latest hold(); an answer for an older one is stale
    QString m_portalAddress;
    QString m_portalRequest; // the portal's request object while it holds the block
    QDBusUnixFileDescriptor m_loginLock;
};

} // namespace

std::unique_ptr<SleepBlock> makeSleepBlock()
{
    return std::make_unique<FreedesktopSleepBlock>();
}

// The notification through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), which GNOME Shell, KDE
// Plasma and the other desktops provide. Every call is asynchronous: the
// program goes on at once, and whatever the service answers later, or
// whether it answers at all, only decides what is withdrawn afterwards.
//
// Clicks on the notification's actions come back as signals of the service
// (ActionInvoked); a service that follows version 1.2 of the notification
// protocol sends the activation token (ActivationToken) just before.

#include "actions/DesktopNotification.h"

#include "actions/Buses_linux.h"

#include "core/Application.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTimer>

namespace {

const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString NotificationInterface = QStringLiteral("org.freedesktop.Notifications");

// How long an answer of the service is awaited in the background.
constexpr int AnswerTimeoutMs = 10000;
// How long the program's end may be held up to take the notification away.
constexpr int ExitWaitMs = 100;
// Pixel size of the icon handed over as picture.
constexpr int IconSize = 64;

QDBusMessage notificationCall(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(NotificationService, NotificationPath, NotificationInterface,
                                                       method);
    call.setArguments(arguments);
    return call;
}

// The icon as the "image-data" hint: width, height, row length, alpha,
// bits per sample, channels, RGBA bytes.
struct NotificationImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

QDBusArgument &operator<<(QDBusArgument &argument, const NotificationImage &image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, NotificationImage &image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample
        >> image.channels >> image.data;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(NotificationImage)

namespace {

QVariantMap notificationHints()
{
    QVariantMap hints;
    // Critical: the service keeps it on screen until the user has seen it.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
    const QString desktopEntry = QGuiApplication::desktopFileName();
    if (!desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        const QImage image = icon.pixmap(IconSize, IconSize).toImage().convertToFormat(QImage::Format_RGBA8888);
        if (!image.isNull()) {
            NotificationImage data;
            data.width = image.width();
            data.height = image.height();
            data.rowStride = int(image.bytesPerLine());
            data.data = QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
            hints.insert(QStringLiteral("image-data"), QVariant::fromValue(data));
        }
    }
    // No sound hint: the program plays its own sound, when the user asked for one.
    return hints;
}

class FreedesktopNotification final : public DesktopNotification {
public:
    FreedesktopNotification();
    ~FreedesktopNotification() override;
    void show(const QString &summary, const QString &body) override;
    void showWithActions(const QString &summary, const QString &body, const QStringList &actions) override;
    void update(const QString &summary, const QString &body, const QStringList &actions) override;
    void withdraw() override;

private:
    // Shows a new notification, or changes the one shown (its id, not 0).
    void post(const QString &summary, const QString &body, const QStringList &actions, quint32 replaces);
    // As withdraw(), waiting at most ExitWaitMs for the request to leave.
    void withdrawAtExit();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace

// The service's signals about our notifications, for one notification object.
class NotificationSignals : public QObject {
    Q_OBJECT
public:
    std::function<void(quint32 id, const QString &key)> actionInvoked;
    std::function<void(quint32 id, const QString &token)> activationToken;

public slots:
    void onActionInvoked(uint id, const QString &key) { actionInvoked(id, key); }
    void onActivationToken(uint id, const QString &token) { activationToken(id, token); }
};

// The body text for a notification service that reads the body as markup:
// "&", "<" and ">" escaped, so the text shows exactly as typed.
QString plainTextAsNotificationMarkup(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

struct FreedesktopNotification::Private {
    // Receiver of the answers; destroying it drops the answers still to come.
    QObject answers;
    QString address;       // bus of the notification shown or on its way
    quint32 shownId = 0;   // the service's number for it; 0: none known
    quint64 current = 0;   // number of the latest show(); an older answer is stale
    bool inFlight = false; // a show() still waits for the service's answers
    QEventLoop *exitWait = nullptr;
    NotificationSignals signals_;
    QString listenedAddress; // the bus whose signals reach signals_
    quint32 tokenId = 0;     // the notification the last activation token came for
    QString token;

    void listen(QDBusConnection &bus, const QString &busAddress)
    {
        if (listenedAddress == busAddress)
            return;
        if (!listenedAddress.isEmpty()) {
            QDBusConnection old = sessionBusAt(listenedAddress);
            old.disconnect(NotificationService, NotificationPath, NotificationInterface,
                           QStringLiteral("ActionInvoked"), &signals_, SLOT(onActionInvoked(uint, QString)));
            old.disconnect(NotificationService, NotificationPath, NotificationInterface,
                           QStringLiteral("ActivationToken"), &signals_, SLOT(onActivationToken(uint, QString)));
        }
        bus.connect(NotificationService, NotificationPath, NotificationInterface, QStringLiteral("ActionInvoked"),
                    &signals_, SLOT(onActionInvoked(uint, QString)));
        bus.connect(NotificationService, NotificationPath, NotificationInterface, QStringLiteral("ActivationToken"),
                    &signals_, SLOT(onActivationToken(uint, QString)));
        listenedAddress = busAddress;
    }

    void finishFlight()
    {
        inFlight = false;
        if (exitWait)
            exitWait->quit();
    }

    void close(quint32 id, bool wait, int timeoutMs)
    {
        if (id == 0 || address.isEmpty())
            return;
        QDBusConnection bus = sessionBusAt(address);
        if (!bus.isConnected())
            return;
        const QDBusMessage call = notificationCall(QStringLiteral("CloseNotification"), {id});
        if (wait)
            bus.call(call, QDBus::Block, timeoutMs);
        else
            bus.send(call);
    }
};

FreedesktopNotification::FreedesktopNotification() : d(std::make_unique<Private>())
{
    qDBusRegisterMetaType<NotificationImage>();
    d->signals_.activationToken = [this](quint32 id, const QString &token) {
        d->tokenId = id;
        d->token = token;
    };
    d->signals_.actionInvoked = [this](quint32 id, const QString &key) {
        if (id == 0 || id != d->shownId)
            return; // another program's, or one withdrawn already
        const QString token = d->tokenId == id ? std::exchange(d->token, QString()) : QString();
        if (m_actionHandler)
            m_actionHandler(key, token);
    };
}

FreedesktopNotification::~FreedesktopNotification()
{
    withdrawAtExit();
}

void FreedesktopNotification::show(const QString &summary, const QString &body)
{
    showWithActions(summary, body, {});
}

void FreedesktopNotification::showWithActions(const QString &summary, const QString &body, const QStringList &actions)
{
    withdraw();
    post(summary, body, actions, 0);
}

void FreedesktopNotification::update(const QString &summary, const QString &body, const QStringList &actions)
{
    // Only a notification whose number has come back can be changed in place.
    if (d->inFlight || d->shownId == 0)
        return showWithActions(summary, body, actions);
    ++d->current; // an answer still to come for the old one is stale
    post(summary, body, actions, std::exchange(d->shownId, 0));
}

void FreedesktopNotification::post(const QString &summary, const QString &body, const QStringList &actions,
                                   quint32 replaces)
{
    const QString address = sessionBusAddress();
    if (address.isEmpty())
        return;
    QDBusConnection bus = sessionBusAt(address);
    if (!bus.isConnected())
        return;
    d->address = address;
    if (!actions.isEmpty())
        d->listen(bus, address); // before the notification is shown, so no click is missed
    const quint64 number = ++d->current;
    d->inFlight = true;

    // The body is plain text; a service that reads markup gets it escaped.
    auto *capabilities = new QDBusPendingCallWatcher(
        bus.asyncCall(notificationCall(QStringLiteral("GetCapabilities")), AnswerTimeoutMs), &d->answers);
    QObject::connect(
        capabilities, &QDBusPendingCallWatcher::finished, &d->answers,
        [this, bus, number, summary, body = body == summary ? QString() : body, actions,
         replaces](QDBusPendingCallWatcher *watcher) {
            watcher->deleteLater();
            if (number != d->current)
                return; // withdrawn before it was shown
            const QDBusPendingReply<QStringList> reply = *watcher;
            if (reply.isError()) {
                d->finishFlight(); // no service
                return;
            }
            const bool markup = reply.value().contains(QStringLiteral("body-markup"));
            const QVariantList arguments = {applicationTitle(),
                                            replaces,                           // 0: a new one
                                            QGuiApplication::desktopFileName(), // the installed icon's name
                                            summary,
                                            markup ? plainTextAsNotificationMarkup(body) : body,
                                            actions,
                                            notificationHints(),
                                            qint32(0)}; // stays until seen or withdrawn
            auto *notify = new QDBusPendingCallWatcher(
                bus.asyncCall(notificationCall(QStringLiteral("Notify"), arguments), AnswerTimeoutMs), &d->answers);
            QObject::connect(notify, &QDBusPendingCallWatcher::finished, &d->answers,
                             [this, number](QDBusPendingCallWatcher *watcher) {
                                 watcher->deleteLater();
                                 const QDBusPendingReply<quint32> reply = *watcher;
                                 const quint32 id = reply.isError() ? 0 : reply.value();
                                 if (number == d->current) {
                                     d->shownId = id;
                                     d->finishFlight();
                                 } else {
                                     d->close(id, false, 0); // withdrawn while it was on its way
                                 }
                             });
        });
}

void FreedesktopNotification::withdraw()
{
    ++d->current;
    d->inFlight = false;
    d->close(std::exchange(d->shownId, 0), false, 0);
}

void FreedesktopNotification::withdrawAtExit()
{
    const QDeadlineTimer deadline(ExitWaitMs);
    if (d->inFlight) {
        // The service's number for it is still on its way; wait a moment for it.
        QEventLoop wait;
        d->exitWait = &wait;
        QTimer::singleShot(ExitWaitMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        d->exitWait = nullptr;
    }
    ++d->current;
    d->inFlight = false;
    const int left = int(deadline.remainingTime());
    if (left > 0)
        d->close(std::exchange(d->shownId, 0), true, left);
}

std::unique_ptr<DesktopNotification> makeDesktopNotification()
{
    return std::make_unique<FreedesktopNotification>();
}

#include "DesktopNotification_linux.moc"

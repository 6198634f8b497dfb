#include "PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// A record that cannot be opened gives the same empty list as an empty one, so a service that has
// noted nothing yet is no error.
QStringList recordLines(const QString &file)
{
    QFile record(file);
    if (!record.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

QString PrivateBus::unavailableReason()
{
    const QString script = qEnvironmentVariable("LUMBO_TEST_PRIVATE_BUS");
    if (script.isEmpty())
        return QStringLiteral("no private bus: run under scripts/with-test-services (make test)");
    if (!QFileInfo(script).isExecutable())
        return QStringLiteral("%1 is not executable").arg(script);
    return QString();
}

PrivateBus::PrivateBus(const QString &folder, bool withLoginManager, const QStringList &services)
    : m_folder(folder), m_withLoginManager(withLoginManager), m_services(services)
{ }

PrivateBus::~PrivateBus()
{
    // Returns at once when the script was never started or has already ended.
    stop();
}

bool PrivateBus::start(QString *error)
{
    QStringList arguments{m_folder};
    if (m_withLoginManager)
        arguments << QStringLiteral("--login-manager");
    arguments << m_services;
    // Messages on standard error must not mix with the address line; they are kept for the error
    // text below.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(qEnvironmentVariable("LUMBO_TEST_PRIVATE_BUS"), arguments);
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("harness: the private bus's script did not start: ") + m_process.errorString();
        return false;
    }
    // The script prints its address once the bus (and the login manager) are ready.
    while (m_process.state() == QProcess::Running && !m_process.canReadLine())
        m_process.waitForReadyRead(200);
    // The wait also ends when the script exits early. The line is then whatever it still printed,
    // or empty, and fails the check for the prefix.
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (!line.startsWith(u"address=")) {
        *error = QStringLiteral("harness: the private bus did not start: %1 %2")
                     .arg(line, QString::fromLocal8Bit(m_process.readAllStandardError()));
        return false;
    }
    // The prefix "address=" has eight characters, so "address=unix:path=/x" leaves "unix:path=/x".
    m_address = line.mid(8);
    return true;
}

void PrivateBus::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the script stops its daemons when its input ends
    if (!m_process.waitForFinished(10000)) {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
}

QStringList PrivateBus::loginManagerCalls() const
{
    return recordLines(QDir(m_folder).filePath(QStringLiteral("login1-calls")));
}

QStringList PrivateBus::portalCalls() const
{
    return recordLines(QDir(m_folder).filePath(QStringLiteral("portal-calls")));
}

bool PrivateBus::invokeNotificationAction(quint32 id, const QString &key, const QString &token) const
{
    // With the bus's own tool, so that the test's process keeps no connection of its own.
    QProcess send;
    send.setStandardOutputFile(QProcess::nullDevice());
    send.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply"), // waits for the answer
                QStringLiteral("--dest=org.freedesktop.Notifications"),
                QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.example.LumboTest.Notifications.Invoke"), QStringLiteral("uint32:%1").arg(id),
                QStringLiteral("string:") + key, QStringLiteral("string:") + token});
    // dbus-send exits with an error code when the reply is an error, so true means that the
    // service answered the call without one.
    return send.waitForFinished(30000) && send.exitStatus() == QProcess::NormalExit && send.exitCode() == 0;
}

QList<QJsonObject> PrivateBus::notificationCalls() const
{
    QFile record(QDir(m_folder).filePath(QStringLiteral("notification-calls")));
    if (!record.open(QIODevice::ReadOnly))
        return {};
    QList<QJsonObject> calls;
    // Each line holds one JSON object, and the piece after the last newline is empty and skipped.
    // A line that does not parse still adds an empty object, so the number of calls stays right.
    for (const QByteArray &line : record.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            calls << QJsonDocument::fromJson(line).object();
    return calls;
}

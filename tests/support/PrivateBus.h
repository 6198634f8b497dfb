#pragma once
// A private D-Bus daemon for one test, started by the script that
// scripts/with-test-services names in LUMBO_TEST_PRIVATE_BUS, optionally with
// the stand-in login manager that records the calls it receives. The daemon
// lives as long as this object (or the test process).

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

class PrivateBus {
public:
    // Why no private bus can be started here, or an empty string when it can.
    static QString unavailableReason();

    // folder: where the bus puts its socket and records (must exist, owned by the test).
    // services: further options of the script, e.g. "--notifications=plain".
    PrivateBus(const QString &folder, bool withLoginManager, const QStringList &services = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool start(QString *error);
    void stop();
    QString address() const { return m_address; }

    // The calls the stand-in login manager received, e.g. "Reboot false".
    QStringList loginManagerCalls() const;
    // The calls the stand-in notification service received, in order; each
    // has "method" and, for Notify, its arguments by name.
    QList<QJsonObject> notificationCalls() const;
    // What the stand-in desktop portal (option "--portal") recorded, e.g.
    // "Inhibit 1<TAB>4<TAB>reason", "Closed 1", "Gone 1".
    QStringList portalCalls() const;
    // Clicks an action of a shown notification, as the user would; the
    // service sends the activation token first when one is given.
    bool invokeNotificationAction(quint32 id, const QString &key, const QString &token = QString()) const;

private:
    QString m_folder;
    bool m_withLoginManager;
    QStringList m_services;
    QProcess m_process;
    QString m_address;
};

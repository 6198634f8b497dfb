#pragma once
// A private D-Bus daemon for one test, started by the script that
// scripts/with-test-services names in LUMBO_TEST_PRIVATE_BUS, optionally with
// the stand-in login manager that records the calls it receives. The daemon
// lives as long as this object (or the test process).

#include <QProcess>
#include <QString>
#include <QStringList>

class PrivateBus {
public:
    // Why no private bus can be started here, or an empty string when it can.
    static QString unavailableReason();

    // folder: where the bus puts its socket and records (must exist, owned by the test).
    PrivateBus(const QString &folder, bool withLoginManager);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool start(QString *error);
    void stop();
    QString address() const { return m_address; }

    // The calls the stand-in login manager received, e.g. "Reboot false".
    QStringList loginManagerCalls() const;

private:
    QString m_folder;
    bool m_withLoginManager;
    QProcess m_process;
    QString m_address;
};

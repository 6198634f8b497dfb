#pragma once
// What an end-to-end test of the expiry runs against, in a temporary folder of
// its own: a private bus with the stand-in login manager, to be the system
// bus, and a program that records how it was started. A test skips first
// unless the services are there,
//   requireTestServices(TestService::AudioSink, TestService::PrivateBus);
// then calls start() in initTestCase and clearRecords() in cleanup.

#include "PrivateBus.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class EndToEndServices {
public:
    // Starts the bus and writes the recorder. False, with what failed in
    // *error, when the harness could not.
    bool start(QString *error);

    // The temporary folder, and a file in it.
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    PrivateBus &bus() const { return *m_bus; }
    // Points DBUS_SYSTEM_BUS_ADDRESS at the private bus.
    void useAsSystemBus() const;

    // The program to start, and where it records (ArgumentRecorder).
    QString recorder() const { return path(QStringLiteral("recorder.sh")); }
    QString recordPath() const { return path(QStringLiteral("arguments")); }
    QStringList recordedArguments() const;

    // Forgets what the recorder and the login manager recorded.
    void clearRecords() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PrivateBus> m_bus; // stopped before the folder goes
};

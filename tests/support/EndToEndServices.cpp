/*
 * Sets up the private bus and the recorder script in one temporary folder, and clears their
 * records between tests. start() must succeed first: m_bus is null until then, and
 * useAsSystemBus() dereferences it.
 */
#include "EndToEndServices.h"

#include "ArgumentRecorder.h"

#include <QDir>
#include <QFile>

bool EndToEndServices::start(QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("harness: no temporary folder: ") + m_dir.errorString();
        return false;
    }
    const QString busFolder = path(QStringLiteral("bus"));
    if (!QDir().mkpath(busFolder)) {
        *error = QStringLiteral("harness: cannot make ") + busFolder;
        return false;
    }
    m_bus = std::make_unique<PrivateBus>(busFolder, true);
    if (!m_bus->start(error))
        return false;
    if (!ArgumentRecorder::write(recorder(), recordPath())) {
        *error = QStringLiteral("harness: cannot write the recorder ") + recorder();
        return false;
    }
    return true;
}

void EndToEndServices::useAsSystemBus() const
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus->address().toUtf8());
}

QStringList EndToEndServices::recordedArguments() const
{
    return ArgumentRecorder::readArguments(recordPath());
}

// Removing a file that is not there merely returns false, which is ignored, so this also works
// when nothing was recorded.
void EndToEndServices::clearRecords() const
{
    QFile::remove(recordPath());
    QFile::remove(ArgumentRecorder::environmentPath(recordPath()));
    QFile::remove(path(QStringLiteral("bus/login1-calls")));
}

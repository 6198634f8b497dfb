/*
 * Generates the recording shell script and parses the record it leaves; the printf calls in
 * write() and the splitting in read() must agree on the format.
 */
#include "ArgumentRecorder.h"

#include <QFile>

namespace ArgumentRecorder {

bool write(const QString &scriptPath, const QString &recordPath)
{
    const QByteArray record = QFile::encodeName(recordPath);
    const QByteArray environment = QFile::encodeName(environmentPath(recordPath));
    // The doubled backslash leaves \0 for the shell's printf to turn into the NUL.
    const QByteArray script = "#!/bin/sh\n"
                              "env -0 > \""
        + environment + ".part\"\nmv \"" + environment + ".part\" \"" + environment
        + "\"\n"
          "{ printf '%s\\0' \"$PWD\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \""
        + record + ".part\"\nmv \"" + record + ".part\" \"" + record + "\"\n";
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList read(const QString &recordPath)
{
    QFile record(recordPath);
    if (!record.open(QIODevice::ReadOnly))
        return {};
    // Folder /tmp and argument a are stored as /tmp\0a\0, which splits into "/tmp", "a" and an
    // empty string; only that last one goes, so empty arguments survive.
    QStringList fields = QString::fromUtf8(record.readAll()).split(QChar(0));
    fields.removeLast(); // after the last terminator
    return fields;
}

QStringList readArguments(const QString &recordPath)
{
    return read(recordPath).mid(1);
}

QString environmentPath(const QString &recordPath)
{
    return recordPath + QStringLiteral(".environment");
}

} // namespace ArgumentRecorder

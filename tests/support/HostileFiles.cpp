/*
 * Turns a kind into the file system calls that make it and reports whether they succeeded; an
 * unknown kind reaches the final false.
 */
#include "HostileFiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

bool makeHostileFile(const QString &path, const QString &kind)
{
    if (kind == u"fifo")
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    if (kind == u"folder")
        return QDir().mkdir(path);
    if (kind == u"dev-zero")
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == u"dev-urandom")
        return QFile::link(QStringLiteral("/dev/urandom"), path);
    if (kind == u"dangling")
        return QFile::link(path + QStringLiteral(".nowhere"), path);
    if (kind == u"loop")
        return QFile::link(path, path);
    if (kind == u"unreadable") {
        QFile file(path);
        // The content goes in before the permissions are taken away, and a short write counts as a
        // failure.
        return file.open(QIODevice::WriteOnly) && file.write("geheim") == 6 && file.setPermissions({});
    }
    return false;
}

#include "core/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString userSettingsFolder()
{
    // The base directory specification: a relative value is invalid and ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/lumbo-timer")) + u'/';
}

bool canReplaceFileIn(const QString &folder, const QString &name)
{
    // A save writes through a symbolic link into the folder of its target.
    QString file = folder + name;
    const QFileInfo info(file);
    if (info.isSymLink() && info.exists())
        file = info.canonicalFilePath();
    const QByteArray fileBytes = QFile::encodeName(file);
    const QByteArray folderBytes = QFile::encodeName(QFileInfo(file).absolutePath());

    // A save puts a new copy beside the file and renames it over the file:
    // the folder must let this user add and remove names (a read-only mount
    // says no here too).
    if (faccessat(AT_FDCWD, folderBytes.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    // In a sticky folder (like /tmp) only the owner of a file, or of the
    // folder, may rename over it.
    struct stat folderStat { };
    if (stat(folderBytes.constData(), &folderStat) != 0)
        return false;
    const uid_t me = geteuid();
    if ((folderStat.st_mode & S_ISVTX) && me != 0 && folderStat.st_uid != me) {
        struct stat fileStat { };
        if (lstat(fileBytes.constData(), &fileStat) == 0 && fileStat.st_uid != me)
            return false;
    }
    return true;
}

// Starting a program or opening a document on Linux. An executable is run
// directly: its parameter string is split into words as a shell would split
// them, but no shell ever sees it, so nothing in it is expanded, substituted
// or redirected.

#include "actions/ProgramStart.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool startProgram(const QString &file, const QString &parameters)
{
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    if (!info.exists())
        return false;
    // The absolute path: a bare name must not be looked up in PATH, since the
    // file that was found here is the one to run. Started programs inherit the
    // current directory.
    const QString path = info.absoluteFilePath();
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(path, QProcess::splitCommand(parameters));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

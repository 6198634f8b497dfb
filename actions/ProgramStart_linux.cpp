// Starting a program or opening a document on Linux, as the Windows shell's
// "open" does it:
// - a name without "/" is first a program looked up on PATH; failing that, a
//   name that exists in the current folder is taken as the path "./name", as
//   the Windows shell takes it from there;
// - a name with "/" is a path (a relative one from the current folder, which
//   started programs inherit);
// - a text that begins with a URL scheme ("https:", "mailto:", ...; at least
//   two letters, so that "C:" is none) goes to the desktop's handler for it;
// - a regular file runs as a program only when it is one (an ELF binary or a
//   "#!" script) and executable; every other file and every folder opens with
//   the desktop's default application, whatever its mode bits say. Documents
//   on exFAT, NTFS and FAT drives all look executable.
// A program gets its parameter string split into arguments by the Windows
// command-line rules, and no shell ever sees it, so nothing in it is
// expanded, substituted or redirected. The desktop gets no parameters.

#include "actions/ProgramStart.h"

#include "actions/CommandLine_linux.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

bool hasUrlScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

// An ELF binary or a script that names its interpreter.
bool isProgramFile(const QFileInfo &info)
{
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(4);
    return start
        == QByteArrayLiteral("\x7f"
                             "ELF")
        || start.startsWith("#!");
}

class DesktopProgramStarter final : public ProgramStarter {
public:
    bool startProgram(const QString &file, const QString &parameters, QString *why) override;
};

} // namespace

bool DesktopProgramStarter::startProgram(const QString &file, const QString &parameters, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString noHandler = QStringLiteral("Keine Anwendung des Desktops öffnet es");
    if (file.isEmpty())
        return fail(QStringLiteral("Es ist kein Programm angegeben"));
    if (hasUrlScheme(file))
        return QDesktopServices::openUrl(QUrl(file)) || fail(noHandler);

    QString path;
    if (file.contains(u'/')) {
        path = QFileInfo(file).absoluteFilePath();
    } else {
        path = QStandardPaths::findExecutable(file);
        if (path.isEmpty())
            path = QFileInfo(file).absoluteFilePath();
    }
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("Die Datei wurde nicht gefunden"));
    if (isProgramFile(info)) {
        return QProcess::startDetached(path, splitWindowsCommandLine(parameters))
            || fail(QStringLiteral("Das Programm ließ sich nicht ausführen"));
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) || fail(noHandler);
}

std::unique_ptr<ProgramStarter> makeProgramStarter()
{
    return std::make_unique<DesktopProgramStarter>();
}

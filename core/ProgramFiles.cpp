#include "core/ProgramFiles.h"

#include "core/Application.h"

#include <QCoreApplication>

namespace {

const QString kOptionsFile = QStringLiteral("options.ini");

} // namespace

QString programFolder()
{
    // On Linux Qt reports the path behind /proc/self/exe: links are resolved.
    return extractFilePath(QCoreApplication::applicationFilePath());
}

QString defaultSoundFile()
{
    return programFolder() + QStringLiteral("gong.wav");
}

QString infoTextFolder()
{
    return programFolder();
}

QString soundModuleFile()
{
    return programFolder() + QStringLiteral(LUMBO_SOUND_MODULE_FILE_NAME);
}

QString optionsFileName()
{
    return programFolder() + kOptionsFile;
}

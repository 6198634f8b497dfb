/*
 * Locates the program's own files relative to the executable and decides where the options file
 * lives. The decision prefers the program's folder if canReplaceFileIn allows a save there, and
 * otherwise takes the user's folder, possibly with a preset to start from.
 */
#include "core/ProgramFiles.h"

#include "core/Application.h"

#include <QCoreApplication>
#include <QFileInfo>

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

OptionsFilePlace optionsFilePlace(const QString &programFolder, const QString &userFolder)
{
    const QString beside = programFolder + kOptionsFile;
    if (canReplaceFileIn(programFolder, kOptionsFile))
        return {beside, true, QString()};
    const QString own = userFolder + kOptionsFile;
    const QFileInfo preset(beside);
    // The user's own file wins over a preset: once it exists, presetFileName stays empty and later
    // changes to the file beside the program no longer apply.
    const bool presetApplies = !QFileInfo::exists(own) && preset.isFile() && preset.isReadable();
    return {own, false, presetApplies ? beside : QString()};
}

OptionsFilePlace optionsFilePlace()
{
    return optionsFilePlace(programFolder(), userSettingsFolder());
}

#pragma once
// Where the program's own files are. They lie in the executable's folder, the
// real one (a symbolic link to the executable is followed), so that the
// folder is self-contained and can be moved as a whole. options.ini alone goes
// to the user's settings folder when this user cannot write beside the
// executable (an installed program, a read-only share).

#include <QString>

// The running executable's folder, ending with its separator so a file name
// can be appended.
QString programFolder();

// The default sound: "gong.wav" in the program's folder.
QString defaultSoundFile();

// The folder that holds the Info window's text, infos.txt.
QString infoTextFolder();

// The sound module, loaded on the first sound.
QString soundModuleFile();

// Where options.ini lives for one run.
struct OptionsFilePlace {
    // The full path that loads and saves use.
    QString fileName;
    // Whether that is beside the executable; if not, its folder may still
    // have to be made.
    bool besideProgram = true;
    // options.ini beside the executable when fileName is elsewhere, does not
    // exist yet, and this file can be read: an administrator's preset, whose
    // values the user starts with. Empty otherwise.
    QString presetFileName;

    friend bool operator==(const OptionsFilePlace &, const OptionsFilePlace &) = default;
};

// Beside the executable whenever this user can create and replace options.ini
// there; otherwise options.ini in the user's settings folder. Both folders end
// with their separator. Creates nothing.
OptionsFilePlace optionsFilePlace(const QString &programFolder, const QString &userFolder);

// The same for this program and this user; start-up decides it once.
OptionsFilePlace optionsFilePlace();

// This user's folder for the program's settings, ending with its separator:
// $XDG_CONFIG_HOME/lumbo-timer/ (~/.config/lumbo-timer/ when the variable is
// unset or not absolute) on Linux, %APPDATA%\Lumbo Timer\ on Windows.
QString userSettingsFolder();

// Whether this user may create the file name in folder (ending with its
// separator) and replace it there with a new copy, as a save does.
bool canReplaceFileIn(const QString &folder, const QString &name);

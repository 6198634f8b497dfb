#pragma once
// Where the program's own files are. They lie in the executable's folder, the
// real one (a symbolic link to the executable is followed), so that the
// folder is self-contained and can be moved as a whole.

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

// options.ini, the settings, which loads and saves use.
QString optionsFileName();

// Prints where options.ini lives for this executable and this user, as
// start-up decides it: the file, the preset (or an empty line) and whether the
// file is beside the executable (1 or 0), one per line.

#include "core/ProgramFiles.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const OptionsFilePlace place = optionsFilePlace();
    std::printf("%s\n%s\n%d\n", qPrintable(place.fileName), qPrintable(place.presetFileName), place.besideProgram);
    return 0;
}

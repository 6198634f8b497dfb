// Saves options from a separate process, for the tests that kill a saving
// program or save as another user.
//   options_save_helper once FILE   saves sample B; prints the write error and exits 3
//   options_save_helper same FILE   saves sample A, likewise (a file that holds A already)
//   options_save_helper loop FILE   saves B, A, B, prints "ready", then saves A, B, A ... forever

#include "OptionsSamples.h"
#include "core/Exceptions.h"
#include "settings/UFile.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        SaveOptions(std::strcmp(argv[1], "same") == 0 ? sampleA() : sampleB(), path);
        if (std::strcmp(argv[1], "loop") != 0)
            return 0;
        // Warm: a process's first saves are slower (libraries loaded, the
        // sanitizers' first allocations), and the kills should land in saves
        // like all the others.
        SaveOptions(sampleA(), path);
        SaveOptions(sampleB(), path);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (unsigned i = 0;; ++i)
            SaveOptions(i % 2 ? sampleB() : sampleA(), path);
    } catch (const EIniFileException &e) {
        std::fputs(e.message().toUtf8().constData(), stdout);
        return 3;
    }
}

#pragma once
// One stand-in set for every service of the main window, for tests,
// benchmarks and the screenshot taker that must not play, shut down, start,
// ask or notify for real. Each stand-in notes what it was asked to do, so a
// test can check it and a benchmark can ignore it.

#include "StandInActions.h"

#include "ui/FileChooser.h"
#include "ui/MainWindowServices.h"

#include <optional>

// Answers every file dialog with `answer`; none by default, as when cancelled.
struct ScriptedChooser : FileChooser {
    std::optional<QString> answer;
    int calls = 0;
    std::optional<QString> chooseFile(QWidget *) override
    {
        ++calls;
        return answer;
    }
};

struct StandInServices : StandInExpiryServices {
    ScriptedChooser chooser;

    // The window's services: these stand-ins, but for the real ones given.
    MainWindowServices windowServices(RealServices real = {})
    {
        return {.expiry = expiryServices(real), .fileChooser = chooser};
    }
};

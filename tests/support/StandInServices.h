#pragma once
// Stand-ins for the main window's services, for tests and benchmarks that
// must not play, shut down, start, ask or notify for real. Each notes what it
// was asked to do, so a test can check it and a benchmark can ignore it.

#include "actions/DesktopNotification.h"
#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutput.h"
#include "ui/FileChooser.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

struct RecordingSound : SoundOutput {
    QStringList calls;
    std::function<void()> duringPlay; // what else happens while the sound opens
    void PlaySound(const QString &fileName) override
    {
        calls << "play:" + fileName;
        if (duringPlay)
            duringPlay();
    }
    void StopSound() override { calls << "stop"; }
};

struct RecordingShutdown : ComputerShutdown {
    QList<quint32> requests;
    bool ShutdownComputer(quint32 flags) override
    {
        requests << flags;
        return false;
    }
};

struct RecordingStarter : ProgramStarter {
    QStringList calls;
    bool startProgram(const QString &file, const QString &parameters) override
    {
        calls << file + "|" + parameters;
        return false;
    }
};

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

struct RecordingNotification : DesktopNotification {
    QStringList calls;
    std::function<void()> duringShow;
    void show(const QString &summary, const QString &body) override
    {
        calls << "show:" + summary + "|" + body;
        if (duringShow)
            duringShow();
    }
    void withdraw() override { calls << "withdraw"; }
    void withdrawAtExit() override { calls << "withdrawAtExit"; }
};

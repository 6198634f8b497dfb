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

#include <optional>

struct RecordingSound : SoundOutput {
    QStringList calls;
    void PlaySound(const QString &fileName) override { calls << "play:" + fileName; }
    void StopSound() override { calls << "stop"; }
};

struct RecordingShutdown : ComputerShutdown {
    QList<quint32> requests;
    QList<quint32> questions; // whether it would comply; never answered
    bool ShutdownComputer(quint32 flags) override
    {
        requests << flags;
        return false;
    }
    void askAllowed(quint32 flags, QObject *, ShutdownAnswerHandler) override { questions << flags; }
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
    QStringList actions; // those of the latest show
    void show(const QString &summary, const QString &body) override { showWithActions(summary, body, {}); }
    void showWithActions(const QString &summary, const QString &body, const QStringList &shownActions) override
    {
        calls << "show:" + summary + "|" + body;
        actions = shownActions;
    }
    // A click on one of the actions, as the desktop reports it.
    void click(const QString &key, const QString &token = QString())
    {
        if (m_actionHandler)
            m_actionHandler(key, token);
    }
    void withdraw() override { calls << "withdraw"; }
    void withdrawAtExit() override { calls << "withdrawAtExit"; }
};

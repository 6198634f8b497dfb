#pragma once
// Stand-ins for the expiry's services, for the window's controls that the
// expiry reads, and for the services of what goes along with a countdown, for
// tests and benchmarks that must not play, shut down, start, notify, block
// sleep or show on a launcher for real. Each notes what it was asked to do in its own list, and
// all of them in one journal, so that a test can check the order across them
// and a benchmark can ignore it.

#include "actions/DesktopNotification.h"
#include "actions/ExpirySequence.h"
#include "actions/LauncherEntry.h"
#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SleepBlock.h"
#include "actions/SoundOutput.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>
#include <map>

// Where every stand-in of one set notes what happened, in order.
struct Journal {
    QStringList entries;
};

struct RecordingSound : SoundOutput {
    QStringList calls;
    Journal *journal = nullptr;
    std::function<void()> duringPlay; // what else happens while the sound opens
    void PlaySound(const QString &fileName) override
    {
        note("play:" + fileName);
        if (duringPlay)
            duringPlay();
    }
    void StopSound() override { note("stop"); }

private:
    void note(const QString &call)
    {
        calls << call;
        if (journal)
            journal->entries << call;
    }
};

struct RecordingShutdown : ComputerShutdown {
    QList<quint32> requests;
    QList<quint32> questions;           // whether it would comply
    std::map<quint32, QString> answers; // given at once; a question without one is never answered
    Journal *journal = nullptr;
    bool ShutdownComputer(quint32 flags) override
    {
        requests << flags;
        if (journal)
            journal->entries << QStringLiteral("shutdown:%1").arg(flags);
        return false; // a failure changes nothing
    }
    void askAllowed(quint32 flags, QObject *, ShutdownAnswerHandler handler) override
    {
        questions << flags;
        if (const auto answer = answers.find(flags); answer != answers.end())
            handler(answer->second);
    }
};

struct RecordingStarter : ProgramStarter {
    QStringList calls;
    Journal *journal = nullptr;
    QString failure; // when set, every start fails for this reason
    bool startProgram(const QString &file, const QString &parameters, QString *why) override
    {
        calls << file + "|" + parameters;
        if (journal)
            journal->entries << "start:" + file + "|" + parameters;
        if (why)
            *why = failure;
        return failure.isEmpty();
    }
};

struct RecordingNotification : DesktopNotification {
    QStringList calls;
    QStringList actions; // those of the latest show
    Journal *journal = nullptr;
    std::function<void()> duringShow;
    void show(const QString &summary, const QString &body) override { showWithActions(summary, body, {}); }
    void showWithActions(const QString &summary, const QString &body, const QStringList &shownActions) override
    {
        actions = shownActions;
        note("show:" + summary + "|" + body);
        if (duringShow)
            duringShow();
    }
    // A click on one of the actions, as the desktop reports it.
    void click(const QString &key, const QString &token = QString())
    {
        if (m_actionHandler)
            m_actionHandler(key, token);
    }
    void withdraw() override { note("withdraw"); }

private:
    void note(const QString &call)
    {
        calls << call;
        if (journal)
            journal->entries << "notification " + call;
    }
};

// The window's check boxes and edits as the expiry reads them: nothing
// ticked, and the texts below, until a test says otherwise. Each read is
// noted in the journal, when there is one.
struct StandInControls : ExpiryControls {
    QMap<ExpiryStep, bool> ticked;
    QMap<ExpiryText, QString> texts{{ExpiryText::SoundFile, QStringLiteral("gong.wav")},
                                    {ExpiryText::Program, QStringLiteral("prog")},
                                    {ExpiryText::Parameters, QStringLiteral("params")},
                                    {ExpiryText::Message, QStringLiteral("Zeit!")}};
    Journal *journal = nullptr;

    void tickAll()
    {
        for (ExpiryStep step : expirySteps())
            ticked[step] = true;
    }

    void bringToFront() override { note(QStringLiteral("window to the front")); }
    void requestAttention() override { note(QStringLiteral("attention")); }
    void showExpired(const QString &displayText) override { note(QStringLiteral("display '%1'").arg(displayText)); }
    void setWindowStateNormal() override { note(QStringLiteral("window normal")); }
    bool isTicked(ExpiryStep step) const override
    {
        note(QStringLiteral("read %1 box").arg(name(step)));
        return ticked.value(step);
    }
    QString text(ExpiryText edit) const override
    {
        note(QStringLiteral("read %1").arg(name(edit)));
        return texts.value(edit);
    }
    void showInformation(const QString &text) override { note(QStringLiteral("information '%1'").arg(text)); }

    static QString name(ExpiryStep step)
    {
        switch (step) {
        case ExpiryStep::Sound: return QStringLiteral("sound");
        case ExpiryStep::Restart: return QStringLiteral("restart");
        case ExpiryStep::PowerOff: return QStringLiteral("power-off");
        case ExpiryStep::Program: return QStringLiteral("program");
        case ExpiryStep::Message: return QStringLiteral("message");
        }
        return {};
    }
    static QString name(ExpiryText edit)
    {
        switch (edit) {
        case ExpiryText::SoundFile: return QStringLiteral("sound file");
        case ExpiryText::Program: return QStringLiteral("program");
        case ExpiryText::Parameters: return QStringLiteral("parameters");
        case ExpiryText::Message: return QStringLiteral("message");
        }
        return {};
    }

private:
    void note(const QString &what) const
    {
        if (journal)
            journal->entries << what;
    }
};

struct RecordingSleepBlock : SleepBlock {
    QStringList calls;
    void hold(const QString &reason) override { calls << "hold:" + reason; }
    void release() override { calls << "release"; }
};

struct RecordingLauncher : LauncherEntry {
    QList<LauncherState> shown;
    void show(const LauncherState &state) override { shown << state; }
};

// Real services to use in place of the stand-ins; those left null stay stand-ins.
struct RealServices {
    SoundOutput *sound = nullptr;
    ComputerShutdown *shutdown = nullptr;
    ProgramStarter *programStarter = nullptr;
};

// One stand-in for each of the expiry's services, all noting into one journal.
struct StandInExpiryServices {
    Journal journal;
    RecordingSound sound;
    RecordingShutdown shutdown;
    RecordingStarter starter;
    RecordingNotification notification;

    StandInExpiryServices()
    {
        sound.journal = &journal;
        shutdown.journal = &journal;
        starter.journal = &journal;
        notification.journal = &journal;
    }
    StandInExpiryServices(const StandInExpiryServices &) = delete;
    StandInExpiryServices &operator=(const StandInExpiryServices &) = delete;

    ExpiryServices expiryServices(RealServices real = {})
    {
        return {.sound = real.sound ? *real.sound : sound,
                .shutdown = real.shutdown ? *real.shutdown : shutdown,
                .programStarter = real.programStarter ? *real.programStarter : starter,
                .notification = notification};
    }
};

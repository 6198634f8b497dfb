#pragma once
// A main window over a temporary options file, with recording stand-ins for
// the sound, the shutdown, the program start, the file dialog and the
// desktop notification.

#include "actions/DesktopNotification.h"
#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutput.h"
#include "ui/ExceptionReport.h"
#include "settings/UTypen.h"
#include "ui/FileChooser.h"
#include "ui/mainform.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

struct RecordingSound : SoundOutput {
    QStringList calls;
    void PlaySound(const QString &fileName) override { calls << "play:" + fileName; }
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
    void show(const QString &summary, const QString &body) override { calls << "show:" + summary + "|" + body; }
    void withdraw() override { calls << "withdraw"; }
    void withdrawAtExit() override { calls << "withdrawAtExit"; }
};

class MainWindowFixture {
public:
    QTemporaryDir dir;
    RecordingSound sound;
    RecordingShutdown shutdown;
    RecordingStarter starter;
    ScriptedChooser chooser;
    RecordingNotification notification;
    QStringList reports;
    std::unique_ptr<TFrmMain> window;

    MainWindowFixture()
    {
        OptionsFileName = dir.filePath("options.ini");
        setExceptionReporter([this](const QString &text) { reports << text; });
    }
    ~MainWindowFixture()
    {
        window.reset();
        setExceptionReporter({});
        OptionsFileName.clear();
    }

    void writeOptions(const QByteArray &content) const
    {
        QFile file(OptionsFileName);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
    QByteArray options() const
    {
        QFile file(OptionsFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TFrmMain &open()
    {
        window = std::make_unique<TFrmMain>(MainWindowServices{&sound, &shutdown, &starter, &chooser, &notification});
        return *window;
    }
};

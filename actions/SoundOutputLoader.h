#pragma once
// The program's sound output. The real one lives in the sound module
// (SoundModule.h), loaded by the first PrepareSound, or PlaySound of a
// playable file; until then nothing of Qt Multimedia or the audio server is in
// the process, which keeps start-up fast and the idle program small. A sound
// that fails only after PlaySound has returned goes to the late-failure
// handler; the main window shows it in the program's error report.

#include "actions/SoundOutput.h"

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>
#include <memory>

class SoundOutputLoader : public SoundOutput {
public:
    // modulePath: the sound module's file, usually beside the executable.
    explicit SoundOutputLoader(QString modulePath);
    ~SoundOutputLoader() override;

    // Loads the module first if need be. A module that cannot be loaded
    // raises EMCIDeviceError for the file, like a sound that cannot be played.
    void PlaySound(const QString &fileName) override;
    void StopSound() override;
    // Loads the module and lets it get ready; a module that cannot be loaded
    // is reported by the PlaySound that follows. The file is watched until
    // ReleaseSound: replaced, changed or deleted, it is made ready anew at
    // once (or the gong is), so that it too is heard on the tick.
    void PrepareSound(const QString &fileName) override;
    void ReleaseSound() override;
    void setLateFailureHandler(SoundFailureHandler handler) override;
    void setEndHandler(SoundEndHandler handler) override;
    // A name that finds no sound file (moved with the program's folder,
    // deleted, or a folder or device) is replaced by this one, when it
    // exists; by default nothing replaces it and it is skipped. An empty name
    // stays silent.
    void setReplacementSound(const QString &fileName) { m_replacement = fileName; }
    QString replacementFor(const QString &fileName) const override;

    bool isLoaded() const { return m_output != nullptr; }

    // The module's file beside the executable.
    static QString defaultModulePath();

private:
    // The module's sound output, loaded if need be; nullptr with the reason in *error.
    SoundOutput *output(QString *error);
    void watch(const QString &fileName);
    // The module's message names the file it played; the user's is the one to name.
    QString inUsersWords(const QString &message) const;

    QString m_modulePath;
    QString m_replacement;
    std::unique_ptr<SoundOutput> m_output;
    QString m_named;  // the user's file of the last sound
    QString m_played; // what played for it
    QFileSystemWatcher m_watcher;
    QTimer m_settle; // a file is often written in several steps
    QString m_prepared;
};

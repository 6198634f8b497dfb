#pragma once
// The program's sound output. The real one lives in the sound module
// (SoundModule.h), loaded by the first PrepareSound, or PlaySound of a
// playable file; until then nothing of Qt Multimedia or the audio server is in
// the process, which keeps start-up fast and the idle program small. A sound
// that fails only after PlaySound has returned goes to the late-failure
// handler; the main window shows it in the program's error report.

#include "actions/SoundOutput.h"

#include <QString>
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
    // is reported by the PlaySound that follows.
    void PrepareSound(const QString &fileName) override;
    void ReleaseSound() override;
    void setLateFailureHandler(SoundFailureHandler handler) override;
    // A sound file that does not exist at all (moved with the program's
    // folder, or deleted) is replaced by this one, when it exists; by
    // default nothing replaces it and it is skipped.
    void setReplacementSound(const QString &fileName) { m_replacement = fileName; }
    QString replacementFor(const QString &fileName) const override;

    bool isLoaded() const { return m_output != nullptr; }

    // The module's file beside the executable.
    static QString defaultModulePath();

private:
    // The module's sound output, loaded if need be; nullptr with the reason in *error.
    SoundOutput *output(QString *error);

    QString m_modulePath;
    QString m_replacement;
    std::unique_ptr<SoundOutput> m_output;
};

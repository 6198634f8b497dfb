#pragma once
// The sound output on Qt Multimedia (GStreamer backend): at most one media
// player, made by PrepareSound or PlaySound and never before. The program
// itself does not link it: it lives in the sound module (SoundModule.cpp),
// which SoundOutputLoader loads when a sound is first due.

#include "actions/SoundOutput.h"

#include <QPointer>
#include <QString>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

class QtSoundOutput : public SoundOutput {
public:
    // How long PlaySound waits at most for a file to load or fail. A file still
    // loading then plays when it has loaded, while the caller goes on.
    static constexpr int DefaultOpenTimeoutMs = 2000;

    explicit QtSoundOutput(int openTimeoutMs = DefaultOpenTimeoutMs);
    ~QtSoundOutput() override;

    void PlaySound(const QString &fileName) override;
    void StopSound() override;
    void PrepareSound() override;

    // Whether a player exists: each playable PlaySound uses a fresh one (the
    // first of them loads the media backend); a file that fails to open leaves none.
    bool hasPlayer() const { return m_player != nullptr; }
    // Whether a file that PlaySound gave up waiting for is still loading.
    bool isStillLoading() const { return m_stillLoading; }

private:
    void ensurePlayer();
    void discardPlayer();
    void warmUp();
    void endWarmUp();
    // True when the file has loaded, false when it is still loading; throws
    // EMCIDeviceError when it failed.
    bool openAndWait(const QString &fileName);
    void playWhenLoaded(const QString &fileName);

    int m_openTimeoutMs;
    std::unique_ptr<QAudioOutput> m_audioOutput;
    std::unique_ptr<QMediaPlayer> m_player;
    bool m_playerIsFresh = false; // made, and no file given to it yet
    bool m_stillLoading = false;
    // A player of its own that loads a silent sound from memory while the
    // countdown runs, and goes when it has loaded (or at the first sound).
    QPointer<QMediaPlayer> m_warmUp;
};

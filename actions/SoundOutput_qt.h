#pragma once
// The sound output on Qt Multimedia (GStreamer backend): at most one media
// player, made by PlaySound and never before. The program itself does not link
// it: it lives in the sound module (SoundModule.cpp), which SoundOutputLoader
// loads on the first sound.

#include "actions/SoundOutput.h"

#include <QString>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

class QtSoundOutput : public SoundOutput {
public:
    // How long PlaySound waits at most for a file to load or fail.
    static constexpr int DefaultOpenTimeoutMs = 3000;

    explicit QtSoundOutput(int openTimeoutMs = DefaultOpenTimeoutMs);
    ~QtSoundOutput() override;

    void PlaySound(const QString &fileName) override;
    void StopSound() override;

    // Whether a player exists: each playable PlaySound makes a fresh one (the
    // first of them loads the media backend); a file that fails to open leaves none.
    bool hasPlayer() const { return m_player != nullptr; }

private:
    void ensurePlayer();
    void discardPlayer();
    void openAndWait(const QString &fileName);

    int m_openTimeoutMs;
    std::unique_ptr<QAudioOutput> m_audioOutput;
    std::unique_ptr<QMediaPlayer> m_player;
};

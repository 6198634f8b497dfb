#pragma once
// The sound output on Qt Multimedia (GStreamer backend): one media player,
// created on the first PlaySound so that start-up stays light.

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

    // Whether a player exists: it is made by the first playable PlaySound, and
    // made afresh after a file failed to open.
    bool hasPlayer() const { return m_player != nullptr; }

    // Only regular files are handed to the player: a missing name, a folder, a
    // FIFO or a device would at best be refused and at worst block the open.
    static bool isPlayableFile(const QString &fileName);

private:
    void ensurePlayer();
    void releaseMedia();
    void discardPlayer();
    void openAndWait(const QString &fileName);

    int m_openTimeoutMs;
    std::unique_ptr<QAudioOutput> m_audioOutput;
    std::unique_ptr<QMediaPlayer> m_player;
};

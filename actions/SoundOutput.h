#pragma once
// The sound of the expiry: one sound file at a time, playing in the background.

#include <QString>

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays the file and returns once playback has started. A missing file, an
    // empty name or a folder is skipped silently. Throws EMCIDeviceError when
    // the file exists but cannot be played. A sound already open is released first.
    virtual void PlaySound(const QString &fileName) = 0;
    // Stops a playing sound; harmless in every state, never throws, shows nothing.
    virtual void StopSound() = 0;
};

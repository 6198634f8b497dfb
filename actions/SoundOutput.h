#pragma once
// The sound of the expiry: one sound file at a time, playing in the background.

#include <QFileInfo>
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

// Only regular files are handed to a player: a missing name, a folder, a FIFO
// or a device would at best be refused and at worst block the open.
// QFileInfo follows symbolic links; isFile() is true only for a regular file.
inline bool isPlayableSoundFile(const QString &fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

// The text of EMCIDeviceError for a sound that cannot be played.
inline QString cannotPlaySoundMessage(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Die Sounddatei \"%1\" kann nicht abgespielt werden: %2").arg(fileName, reason);
}

#pragma once
// The sound of the expiry: one sound file at a time, playing in the background.

#include <QString>

#include <functional>

// What the expiry's notification says about the sound due: a note for the
// user (empty when it plays as named), and whether "Ton aus" has a sound to stop.
struct SoundExpiryNote {
    QString note;
    bool canStop = false;
};

// Receives the message of a sound that failed only after PlaySound had returned.
using SoundFailureHandler = std::function<void(const QString &message)>;
// Receives the end of a sound that PlaySound started: an empty reason when it
// played to its end, else why it broke off.
using SoundEndHandler = std::function<void(const QString &brokeOffBecause)>;

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays the file and returns once playback has started. A missing file, an
    // empty name or a folder is skipped silently. Throws EMCIDeviceError when
    // the file exists but cannot be played. A sound already open is released first.
    // A file still loading after a bounded wait does not hold up the caller: it
    // plays as soon as it has loaded, and if it then fails, the failure handler
    // gets the message that PlaySound would have thrown.
    virtual void PlaySound(const QString &fileName) = 0;
    // Stops a playing sound, and one still loading; harmless in every state,
    // never throws, shows nothing.
    virtual void StopSound() = 0;
    // Gets ready to play the file when it is due: opens it and keeps it
    // paused at its beginning, so that it is heard on time. Failures are
    // silent: PlaySound reports them. PlaySound plays the file as it is then,
    // loading it again when it was replaced or changed meanwhile.
    virtual void PrepareSound(const QString &fileName) { (void)fileName; }
    // Lets go of the file PrepareSound opened: no sound is due any more.
    virtual void ReleaseSound() { }
    virtual void setLateFailureHandler(SoundFailureHandler handler) { m_lateFailure = std::move(handler); }
    virtual void setEndHandler(SoundEndHandler handler) { m_ended = std::move(handler); }
    // The sound that PlaySound plays instead of the named one because that
    // file is gone (the program's own gong); empty when it plays as named.
    virtual QString replacementFor(const QString &fileName) const
    {
        (void)fileName;
        return QString();
    }
    // The note for the file as PlaySound will find it.
    SoundExpiryNote expiryNote(const QString &fileName) const;

protected:
    SoundFailureHandler m_lateFailure;
    SoundEndHandler m_ended;
};

// Only regular files are handed to a player: a missing name, a folder, a FIFO
// or a device would at best be refused and at worst block the open.
bool isPlayableSoundFile(const QString &fileName);

// What the expiry's notification says when the gong sounds for a file that is
// gone, or for a name that is no regular file (a folder, a device).
QString missingSoundNote(const QString &fileName);
QString notASoundFileNote(const QString &fileName);

// Why a sound cannot be played, in the words of the error report.
QString soundReasonUnknownFormat();
QString soundReasonDamaged();
QString soundReasonNoAccess();
// Neither a sound server nor ALSA's default device takes the sound.
QString soundReasonNoOutput();
// A sound server is there, but does not answer in time.
QString soundReasonServerSilent();
QString soundReasonNoDecoder();
// Why a sound broke off after it had started.
QString soundReasonConnectionLost();
QString soundReasonAsleep();
QString soundReasonDeviceGone();
// The notification's line for a sound that broke off.
QString soundBrokeOffNote(const QString &reason);

// The text of EMCIDeviceError for a sound that cannot be played.
QString cannotPlaySoundMessage(const QString &fileName, const QString &reason);

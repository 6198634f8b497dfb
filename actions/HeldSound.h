#pragma once
// A short sound held in memory, decoded whole, and played through an output
// stream of its own that is opened ahead and kept paused with the sound's
// start already in it: when the sound is due, only "play" is left to do, and
// it is heard on the tick. Nothing of the media framework runs from one
// expiry to the next, so a day of expiries leaves nothing behind.
//
// A sound too long to hold (see maxBytes) is left to the media player, which
// reads as it plays. Everything here runs on the sound thread.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

class HeldSound {
public:
    enum class Decoded {
        Held,      // the whole sound is in memory
        TooLong,   // longer than it may hold: the media player plays it
        Failed,    // not a sound it can decode; the reason says why
        NoDecoder, // the decoding framework is missing or broken
    };
    using DecodeDone = std::function<void(Decoded, const QString &reason)>;

    virtual ~HeldSound() = default;

    // Decodes the file, dropping the sound held so far. `done` runs later, in
    // the event loop of `context`'s thread, unless drop() comes first.
    virtual void decode(const QString &path, QObject *context, DecodeDone done) = 0;
    // Forgets the sound, and a decoding under way; closes the stream.
    virtual void drop() = 0;
    virtual bool isHeld() const = 0;

    // Opens the output stream paused, with the sound's start in it. False
    // when no sound server takes it; the reason then says why.
    virtual bool cue(QString *reason) = 0;
    // Plays the sound from its start: from the cued stream, or one cued now.
    virtual bool play(QString *reason) = 0;
    // Stops a sound that plays; a stream cued and not yet played stays.
    virtual void stop() = 0;
};

// The held sound of this system; none where the media player does everything.
// maxBytes bounds the decoded sound.
std::unique_ptr<HeldSound> makeHeldSound(qsizetype maxBytes);

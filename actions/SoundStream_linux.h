#pragma once
// One sound file on its way to the loudspeaker. GStreamer decodes it into a
// queue of a few seconds, and an output stream of our own plays from that
// queue: the sound server's (PulseAudio's protocol, which PipeWire speaks
// too), or ALSA's default device where no sound server is there. The stream
// is opened cued, paused with the sound's start already at the output, so
// that play() only lets it go and it is heard on the tick. What it holds does
// not grow with the file's length.

#include <QString>

#include <functional>
#include <memory>

class QObject;

class SoundStream {
public:
    enum class Event {
        Cued,     // the start is at the output: play() is heard at once
        Failed,   // before it was heard: it cannot be played, the reason says why
        Ended,    // played to its end
        BrokeOff, // stopped while it played: server lost, decoder error, device gone
    };
    using Listener = std::function<void(Event, const QString &reason)>;

    // Starts decoding and opening the output. The listener hears of it in the
    // event loop of `context`'s thread; `context` outlives the stream.
    SoundStream(const QString &path, QObject *context, Listener listener);
    // Silent at once: the output is closed and the decoder's threads have ended.
    ~SoundStream();
    SoundStream(const SoundStream &) = delete;
    SoundStream &operator=(const SoundStream &) = delete;

    // Lets the sound play: at once when cued, else as soon as it is.
    void play();
    bool isCued() const;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

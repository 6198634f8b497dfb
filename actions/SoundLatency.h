#pragma once
// How long the sound output takes from "play" to the loudspeaker. One class
// per operating system: SoundLatency_linux.cpp, SoundLatency_windows.cpp.

#include <memory>

class SoundLatency {
public:
    virtual ~SoundLatency() = default;
    // Called once, after the media backend is initialised and before the audio
    // output is made: lets the audio sinks made from then on start playing sooner.
    virtual void shortenSoundLatency() = 0;
};

// The operating system's own.
std::unique_ptr<SoundLatency> makeSoundLatency();

#pragma once
// Whether the sound can reach a loudspeaker at all. The media player does not
// say: without an output it plays into nothing, and the alarm is silent. One
// class per operating system: AudioOutputProbe_linux.cpp, AudioOutputProbe_windows.cpp.

#include <memory>

class AudioOutputProbe {
public:
    virtual ~AudioOutputProbe() = default;
    // False only when there is certainly no output; asked before each sound.
    virtual bool canReachAnOutput() = 0;
};

// The operating system's own.
std::unique_ptr<AudioOutputProbe> makeAudioOutputProbe();

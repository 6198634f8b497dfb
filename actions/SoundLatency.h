#pragma once
// How long the sound output takes from "play" to the loudspeaker. One
// implementation file per operating system: SoundLatency_linux.cpp,
// SoundLatency_windows.cpp.

// Called once, after the media backend is initialised and before the audio
// output is made: lets the audio sinks made from then on start playing sooner.
void shortenSoundLatency();

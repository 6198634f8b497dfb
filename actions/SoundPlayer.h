#pragma once
// The sound output of this system, in the sound module: SoundPlayer_linux.cpp
// (GStreamer into a stream of our own at the sound server, or ALSA),
// SoundPlayer_windows.cpp (the system's media control interface).

#include "actions/SoundOutput.h"

#include <memory>

std::unique_ptr<SoundOutput> makeSoundPlayer();

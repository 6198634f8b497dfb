#pragma once
// The sound module: a library of its own beside the executable that holds the
// sound output (SoundPlayer.h). Loading it maps GStreamer and the sound
// server's client library, so the program does so only when a sound is due.

#include "actions/SoundOutput.h"

// The module's one entry point: makes a sound output that the caller owns.
using CreateSoundOutputFunction = SoundOutput *(*)();
inline constexpr char CreateSoundOutputSymbol[] = "lumboCreateSoundOutput";

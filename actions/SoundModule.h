#pragma once
// The sound module: a library of its own beside the executable that holds the
// sound output on Qt Multimedia. Loading it maps Qt Multimedia, GStreamer and
// PulseAudio, so the program does so only when the first sound is due.

#include "actions/SoundOutput.h"

// The module's one entry point: makes a sound output that the caller owns.
using CreateSoundOutputFunction = SoundOutput *(*)();
inline constexpr char CreateSoundOutputSymbol[] = "lumboCreateSoundOutput";

// Qt's Windows media backend plays with the system's own short latency.

#include "actions/SoundLatency.h"

void shortenSoundLatency()
{ }

// Windows counts the sound devices it can play on.

#include "actions/AudioOutputProbe.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

namespace {

class WaveOutProbe final : public AudioOutputProbe {
public:
    bool canReachAnOutput() override { return waveOutGetNumDevs() > 0; }
};

} // namespace

std::unique_ptr<AudioOutputProbe> makeAudioOutputProbe()
{
    return std::make_unique<WaveOutProbe>();
}

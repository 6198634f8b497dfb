// Qt's Windows media backend plays with the system's own short latency.

#include "actions/SoundLatency.h"

namespace {

class WindowsSoundLatency final : public SoundLatency {
public:
    void shortenSoundLatency() override { }
};

} // namespace

std::unique_ptr<SoundLatency> makeSoundLatency()
{
    return std::make_unique<WindowsSoundLatency>();
}

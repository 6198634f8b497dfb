// On Windows the media player plays every sound.

#include "actions/HeldSound.h"

std::unique_ptr<HeldSound> makeHeldSound(qsizetype maxBytes)
{
    (void)maxBytes;
    return nullptr;
}

/*
 * Gives the library its one C-named factory, found by symbol lookup.
 */
#include "actions/SoundModule.h"

#include "actions/SoundPlayer.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT SoundOutput *lumboCreateSoundOutput()
{
    return makeSoundPlayer().release();
}

#include "actions/SoundModule.h"

#include "actions/SoundOutput_qt.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT SoundOutput *lumboCreateSoundOutput()
{
    return new QtSoundOutput();
}

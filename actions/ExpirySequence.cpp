#include "actions/ExpirySequence.h"

#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutput.h"

void DoActions(ExpiryControls &controls, SoundOutput &sound, ComputerShutdown &shutdown, ProgramStarter &starter)
{
    controls.setWindowStateNormal();
    if (controls.isSoundChecked())
        sound.PlaySound(controls.soundFileText());
    if (controls.isRestartChecked())
        shutdown.ShutdownComputer(ShutdownFlags::ForcedRestart);
    if (controls.isPowerOffChecked())
        shutdown.ShutdownComputer(ShutdownFlags::ForcedPowerOff);
    if (controls.isProgramChecked()) {
        const QString parameters = controls.parameterText();
        const QString program = controls.programText();
        starter.startProgram(program, parameters);
    }
    if (controls.isMessageChecked())
        controls.showInformation(controls.messageText());
}

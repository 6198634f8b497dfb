#include "actions/ExpirySequence.h"

#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutput.h"

void DoActions(ExpiryControls &controls, SoundOutput &sound, ComputerShutdown &shutdown, ProgramStarter &starter)
{
    controls.setWindowStateNormal();
    if (controls.isTicked(ExpiryStep::Sound))
        sound.PlaySound(controls.text(ExpiryText::SoundFile));
    if (controls.isTicked(ExpiryStep::Restart))
        shutdown.ShutdownComputer(ShutdownFlags::ForcedRestart);
    if (controls.isTicked(ExpiryStep::PowerOff))
        shutdown.ShutdownComputer(ShutdownFlags::ForcedPowerOff);
    if (controls.isTicked(ExpiryStep::Program)) {
        const QString parameters = controls.text(ExpiryText::Parameters);
        const QString program = controls.text(ExpiryText::Program);
        starter.startProgram(program, parameters);
    }
    if (controls.isTicked(ExpiryStep::Message))
        controls.showInformation(controls.text(ExpiryText::Message));
}

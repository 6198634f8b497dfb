#include "actions/ExpirySequence.h"

#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutput.h"

void DoActions(ExpiryControls &controls, const ExpiryServices &services)
{
    controls.setWindowStateNormal();
    if (controls.isTicked(ExpiryStep::Sound))
        services.sound.PlaySound(controls.text(ExpiryText::SoundFile));
    if (controls.isTicked(ExpiryStep::Restart))
        services.shutdown.ShutdownComputer(ShutdownFlags::ForcedRestart);
    if (controls.isTicked(ExpiryStep::PowerOff))
        services.shutdown.ShutdownComputer(ShutdownFlags::ForcedPowerOff);
    if (controls.isTicked(ExpiryStep::Program)) {
        const QString parameters = controls.text(ExpiryText::Parameters);
        const QString program = controls.text(ExpiryText::Program);
        services.programStarter.startProgram(program, parameters);
    }
    if (controls.isTicked(ExpiryStep::Message))
        controls.showInformation(controls.text(ExpiryText::Message));
}

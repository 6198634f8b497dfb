#include "actions/ExpirySequence.h"

#include "actions/DesktopNotification.h"
#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutput.h"

#include <QMetaEnum>

QList<ExpiryStep> expirySteps()
{
    const QMetaEnum steps = QMetaEnum::fromType<ExpiryStep>();
    QList<ExpiryStep> all;
    for (int i = 0; i < steps.keyCount(); ++i)
        all << ExpiryStep(steps.value(i));
    return all;
}

ExpiryStepSet tickedSteps(const ExpiryControls &controls)
{
    ExpiryStepSet ticked;
    for (ExpiryStep step : expirySteps()) {
        if (controls.isTicked(step))
            ticked.insert(step);
    }
    return ticked;
}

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

QString Expiry::expiredText()
{
    return QStringLiteral("Der Timer ist abgelaufen!");
}

ExpiryNotice Expiry::notice(const ExpiryControls &controls, const SoundOutput &sound)
{
    ExpiryNotice notice{expiredText(), QString(), {showWindowAction(), QStringLiteral("Timer anzeigen")}};
    if (controls.isTicked(ExpiryStep::Message))
        notice.body = controls.text(ExpiryText::Message);
    if (!controls.isTicked(ExpiryStep::Sound))
        return notice;
    const SoundExpiryNote sounding = sound.expiryNote(controls.text(ExpiryText::SoundFile));
    if (!sounding.note.isEmpty())
        notice.body += (notice.body.isEmpty() ? QString() : QStringLiteral("\n")) + sounding.note;
    if (sounding.canStop)
        notice.actions << stopSoundAction() << QStringLiteral("Ton aus");
    return notice;
}

void Expiry::run(ExpiryControls &controls)
{
    // The countdown has stopped its timer; it is idle when it tells the expiry.
    // 1. The window comes back and to the front;
    controls.bringToFront();
    // 2. where the desktop does not let a program raise its window over the
    //    user's (Wayland, focus-stealing prevention), it asks for attention,
    controls.requestAttention();
    // 3. and a notification says why. It stays until the next START. A click
    //    on it brings the window; "Ton aus" stops the sound due now, as a
    //    right click does.
    const ExpiryNotice shown = notice(controls, m_services.sound);
    m_services.notification.showWithActions(shown.summary, shown.body, shown.actions);
    // 4. The end on the screen: the display, the buttons, the inputs usable again.
    controls.showExpired(expiredText());
    // 5. The ticked actions, last: an unplayable sound ends the expiry there.
    DoActions(controls, m_services);
}

#include "actions/ExpirySequence.h"

#include "actions/DesktopNotification.h"
#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutput.h"
#include "core/Exceptions.h"

#include <QMetaEnum>

namespace {

// The notification's words for a program that could not be started.
QString programNotStartedNote(const QString &file, const QString &why)
{
    return QStringLiteral("Das Programm \"%1\" konnte nicht gestartet werden: %2").arg(file, why);
}

} // namespace

SystemExpiryServices::SystemExpiryServices()
    : m_shutdown(makeComputerShutdown()), m_programStarter(makeProgramStarter())
{ }

SystemExpiryServices::~SystemExpiryServices() = default;

ExpiryServices SystemExpiryServices::with(SoundOutput &sound, DesktopNotification &notification) const
{
    return {.sound = sound, .shutdown = *m_shutdown, .programStarter = *m_programStarter, .notification = notification};
}

QList<ExpiryStep> expirySteps()
{
    const QMetaEnum steps = QMetaEnum::fromType<ExpiryStep>();
    QList<ExpiryStep> all;
    for (int i = 0; i < steps.keyCount(); ++i)
        all << ExpiryStep(steps.value(i));
    return all;
}

ExpiryStepWord expiryStepWord(ExpiryStep step)
{
    switch (step) {
    case ExpiryStep::Sound: return {QStringLiteral("Signalton"), 1};
    case ExpiryStep::Restart: return {QStringLiteral("Neustart"), 4};
    case ExpiryStep::PowerOff: return {QStringLiteral("Herunterfahren"), 5};
    case ExpiryStep::Program: return {QStringLiteral("Programmstart"), 3};
    case ExpiryStep::Message: return {QStringLiteral("Meldung"), 2};
    }
    return {QStringLiteral("Ablauf"), 0};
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

void DoActions(ExpiryControls &controls, const ExpiryServices &services, ExpiryOutcome *outcome)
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
        QString why;
        if (!services.programStarter.startProgram(program, parameters, &why) && outcome)
            outcome->programNote = programNotStartedNote(program, why);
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
    ExpiryNotice notice{expiredText(), QString(), {showWindowAction(), showWindowLabel()}};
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
    m_notice = notice(controls, m_services.sound);
    showNotice();
    // 4. The end on the screen: the display, the buttons, the inputs usable again.
    controls.showExpired(expiredText());
    // 5. The ticked actions, last: an unplayable sound ends the expiry there.
    //    The notification then tells what did happen, in place of what was due.
    ExpiryOutcome outcome;
    try {
        DoActions(controls, m_services, &outcome);
    } catch (const EMCIDeviceError &e) {
        m_notice.body = e.message(); // no sound plays, and no message follows
        m_notice.actions = {showWindowAction(), showWindowLabel()};
        showNotice();
        throw;
    }
    if (!outcome.programNote.isEmpty()) {
        m_notice.body += (m_notice.body.isEmpty() ? QString() : QStringLiteral("\n")) + outcome.programNote;
        showNotice();
    }
}

void Expiry::soundStopped()
{
    const qsizetype stop = m_notice.actions.indexOf(stopSoundAction());
    if (!m_noticeShown || stop < 0)
        return;
    m_notice.actions.remove(stop, 2);
    showNotice();
}

void Expiry::soundEnded(const QString &brokeOffBecause)
{
    if (!m_noticeShown)
        return;
    if (brokeOffBecause.isEmpty()) {
        soundStopped(); // nothing left to stop
        return;
    }
    m_notice.body += (m_notice.body.isEmpty() ? QString() : QStringLiteral("\n")) + soundBrokeOffNote(brokeOffBecause);
    const qsizetype stop = m_notice.actions.indexOf(stopSoundAction());
    if (stop >= 0)
        m_notice.actions.remove(stop, 2);
    showNotice();
}

void Expiry::withdrawNotice()
{
    m_noticeShown = false;
    m_notice = {};
    m_services.notification.withdraw();
}

void Expiry::showNotice()
{
    if (m_noticeShown)
        m_services.notification.update(m_notice.summary, m_notice.body, m_notice.actions);
    else
        m_services.notification.showWithActions(m_notice.summary, m_notice.body, m_notice.actions);
    m_noticeShown = true;
}

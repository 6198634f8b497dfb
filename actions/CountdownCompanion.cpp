/*
 * Turns the signals of a countdown into calls on the sleep block, the launcher entry, the two
 * notifications and the shutdown service. follow() makes the connections; after that each signal
 * lands in one of the public steps, which update the flags and then drive the services. started()
 * sets up the state the other steps rely on, and paused(), resumed() and ticked() do nothing
 * unless m_counting is set. Answers about a restart or power-off come back through a callback and
 * are matched to their start by m_start.
 */
#include "actions/CountdownCompanion.h"

#include "actions/DesktopNotification.h"
#include "actions/Shutdown.h"
#include "actions/SleepBlock.h"
#include "countdown/Countdown.h"

#include <algorithm>

namespace {

// Goes out with the warning in showWarning() and comes back to the action handler on a click.
const QString CancelAction = QStringLiteral("cancel");

// "1 Std 59 Min", "5 Min", "40 Sek": what the power menu has room for.
QString remainingText(qint32 seconds)
{
    // Negative input becomes "0 Sek". Units below the shown ones are cut off, not rounded: 7199
    // gives 1 hour and 119 % 60 = 59 minutes, "1 Std 59 Min"; 3659 gives "1 Std" and 90 gives "1
    // Min".
    seconds = std::max<qint32>(seconds, 0);
    const qint32 hours = seconds / 3600;
    const qint32 minutes = (seconds / 60) % 60;
    if (hours > 0 && minutes > 0)
        return QStringLiteral("%1 Std %2 Min").arg(hours).arg(minutes);
    if (hours > 0)
        return QStringLiteral("%1 Std").arg(hours);
    if (minutes > 0)
        return QStringLiteral("%1 Min").arg(minutes);
    return QStringLiteral("%1 Sek").arg(seconds);
}

} // namespace

CountdownCompanion::CountdownCompanion(const CompanionServices &services, QObject *parent)
    : QObject(parent), m_services(services)
{
    // The check of m_counting makes a click without effect once the countdown has stopped or
    // expired; while paused it still cancels.
    m_services.warning.setActionHandler([this](const QString &key, const QString &) {
        if (key == CancelAction && m_counting)
            emit cancelRequested();
    });
}

CountdownCompanion::~CountdownCompanion()
{
    // The notification is held by reference and outlives this object, so a later click must not
    // reach the captured this.
    m_services.warning.setActionHandler(nullptr);
}

QString CountdownCompanion::sleepBlockReason(qint32 remainingSeconds, const ExpiryStepSet &pending)
{
    // The pending step with the greatest weight names the block. On a tie the earlier one in
    // expirySteps() stays, and a step of weight 0 never replaces this default.
    ExpiryStepWord what{QStringLiteral("Ablauf"), 0}; // nothing ticked: the expiry itself
    for (ExpiryStep step : expirySteps()) {
        const ExpiryStepWord word = expiryStepWord(step);
        if (pending.contains(step) && word.weight > what.weight)
            what = word;
    }
    return QStringLiteral("Der Timer läuft: %1 in %2").arg(what.noun, remainingText(remainingSeconds));
}

QString CountdownCompanion::warningText(bool restart)
{
    // The minute is fixed in the text and has to agree with WarningSeconds.
    return restart ? QStringLiteral("Der Computer wird in 1 Minute neu gestartet.")
                   : QStringLiteral("Der Computer wird in 1 Minute ausgeschaltet.");
}

QString CountdownCompanion::refusalSummary(bool restart, bool powerOff)
{
    if (restart && powerOff)
        return QStringLiteral("Der Computer wird weder neu gestartet noch ausgeschaltet.");
    return restart ? QStringLiteral("Der Computer wird nicht neu gestartet.")
                   : QStringLiteral("Der Computer wird nicht ausgeschaltet.");
}

QString CountdownCompanion::refusalReason(bool restart, const QString &answer)
{
    // Both phrases are in the accusative, which every sentence below needs.
    const QString action = restart ? QStringLiteral("den Neustart") : QStringLiteral("das Ausschalten");
    if (answer == u"challenge")
        return QStringLiteral("Das System erlaubt %1 nicht ohne Passwort.").arg(action);
    if (answer == u"no")
        return QStringLiteral("Das System erlaubt %1 diesem Benutzer nicht.").arg(action);
    if (answer == u"na")
        return QStringLiteral("Das System bietet %1 nicht an.").arg(action);
    if (answer == QLatin1String(ShutdownAnswers::Unreachable))
        return QStringLiteral("Es ist kein Anmeldedienst erreichbar, der %1 ausführen könnte.").arg(action);
    return QStringLiteral("Das System lehnt %1 ab (Antwort: %2).").arg(action, answer);
}

void CountdownCompanion::follow(const Countdown &countdown, const ExpiryControls &controls)
{
    // The controls are read at each start, not now, so they must live as long as this connection.
    connect(&countdown, &Countdown::started, this,
            [this, &controls](qint32 targetSeconds) { started(targetSeconds, tickedSteps(controls)); });
    // A change to Running counts as a resume only after a pause; otherwise it is ignored here.
    connect(&countdown, &Countdown::stateChanged, this, [this](Countdown::State state) {
        if (state == Countdown::State::Paused)
            paused();
        else if (state == Countdown::State::Running && m_paused)
            resumed();
        else if (state == Countdown::State::Idle)
            stopped(); // the expiry and the program's end say so otherwise
    });
    // The expiring tick ends what went along before the expiry's own steps run.
    connect(&countdown, &Countdown::ticked, this, [this, &countdown](qint32 elapsedSeconds) {
        if (elapsedSeconds < countdown.TargetSeconds())
            ticked(elapsedSeconds);
        else
            expired();
    });
    connect(&countdown, &Countdown::abandoned, this, &CountdownCompanion::ended);
}

void CountdownCompanion::started(qint32 targetSeconds, const ExpiryStepSet &pending)
{
    // Must come before m_warned is reset, because withdrawWarning() does nothing without that
    // flag.
    withdrawWarning();
    // A refusal stays up through stopped() and expired(); only the next start or ended() takes it
    // back.
    m_services.refusal.withdraw();
    m_pending = pending;
    m_target = targetSeconds;
    m_elapsed = 0;
    m_counting = true;
    m_paused = false;
    m_warned = false;
    m_refused = {};
    m_impossible = {};
    ++m_start;
    // The reason is built from m_target, m_elapsed and m_pending, so these are set first.
    holdSleepBlock();
    showOnLauncher({0, true, false, false});
    askWhetherAllowed();
}

void CountdownCompanion::paused()
{
    if (!m_counting)
        return;
    m_paused = true;
    m_services.sleepBlock.release();
    withdrawWarning();
    // Starting from the shown state keeps the progress where it was.
    LauncherState state = m_shown;
    state.paused = true;
    showOnLauncher(state);
}

void CountdownCompanion::resumed()
{
    if (!m_counting)
        return;
    m_paused = false;
    holdSleepBlock();
    LauncherState state = m_shown;
    state.paused = false;
    showOnLauncher(state);
    if (m_warned)
        showWarning(); // withdrawn at the pause, and the minute has not grown longer
}

void CountdownCompanion::ticked(qint32 elapsedSeconds)
{
    if (!m_counting)
        return;
    m_elapsed = elapsedSeconds;
    // In whole percents: each signal wakes the bus connection's thread, and a
    // long countdown's bar would not move visibly from one second to the next.
    LauncherState state = m_shown;
    // With a target of 7200, the ticks 72 to 143 all give 1 percent, and showOnLauncher() drops
    // the repeats. The product is taken in 64 bits as it could overflow 32, and a target of 0
    // counts as complete instead of dividing by zero.
    const qint64 percent = m_target > 0 ? std::clamp<qint64>(qint64(m_elapsed) * 100 / m_target, 0, 100) : 100;
    state.progress = double(percent) / 100.0;
    showOnLauncher(state);

    // Announced once, at the minute before; a countdown of a minute or less was
    // started a moment ago and needs no warning.
    if (!m_warned && m_target > WarningSeconds && m_target - m_elapsed == WarningSeconds) {
        // For a target of 300 this is the tick at 240. The flag is set even if showWarning() finds
        // nothing to announce.
        m_warned = true;
        showWarning();
    }
}

void CountdownCompanion::stopped()
{
    m_counting = false;
    m_paused = false;
    m_services.sleepBlock.release();
    withdrawWarning();
    showOnLauncher({});
}

void CountdownCompanion::expired()
{
    m_counting = false;
    m_paused = false;
    m_services.sleepBlock.release();
    withdrawWarning();
    showOnLauncher({0, false, false, true});
}

void CountdownCompanion::windowActivated()
{
    // The urgent mark set by expired() lasts until the window is activated, unless a new start or
    // the program's end replaces it first.
    if (!m_shown.urgent)
        return;
    LauncherState state = m_shown;
    state.urgent = false;
    showOnLauncher(state);
}

void CountdownCompanion::ended()
{
    m_counting = false;
    m_paused = false;
    // Makes answers still under way stale, so none can bring back the refusal withdrawn below.
    ++m_start;
    m_services.sleepBlock.release();
    withdrawWarning();
    m_services.refusal.withdraw();
    showOnLauncher({});
}

void CountdownCompanion::showOnLauncher(const LauncherState &state)
{
    if (state == m_shown)
        return;
    m_shown = state;
    m_services.launcher.show(state);
}

void CountdownCompanion::holdSleepBlock()
{
    // Called at the start and at a resume only, so the time in the reason is the one left at that
    // moment: 7200 - 60 = 7140 seconds reads "1 Std 59 Min".
    m_services.sleepBlock.hold(sleepBlockReason(m_target - m_elapsed, m_pending));
}

void CountdownCompanion::showWarning()
{
    // What the system cannot do at all (nothing to carry it out, or not
    // offered here) was told at the start and is not promised now. A refusal
    // for this user may still be lifted before the expiry, so it is announced.
    const bool restart = m_pending.contains(ExpiryStep::Restart) && !m_impossible.contains(ExpiryStep::Restart);
    const bool powerOff = m_pending.contains(ExpiryStep::PowerOff) && !m_impossible.contains(ExpiryStep::PowerOff);
    // If both steps are possible, the text speaks of the restart.
    if (restart || powerOff)
        m_services.warning.showWithActions(warningText(restart), QString(),
                                           {CancelAction, QStringLiteral("Abbrechen")});
}

void CountdownCompanion::withdrawWarning()
{
    // The flag stays set, so resumed() knows to show the warning again and ticked() does not
    // announce it twice.
    if (m_warned)
        m_services.warning.withdraw();
}

void CountdownCompanion::askWhetherAllowed()
{
    m_refusals.clear();
    const quint64 start = m_start;
    auto ask = [this, start](bool restart) {
        const quint32 flags = restart ? ShutdownFlags::ForcedRestart : ShutdownFlags::ForcedPowerOff;
        m_services.shutdown.askAllowed(flags, this, [this, start, restart](const QString &answer) {
            // An answer to an earlier start must not touch the sets of the present one.
            if (start != m_start || answer == u"yes")
                return;
            const ExpiryStep step = restart ? ExpiryStep::Restart : ExpiryStep::PowerOff;
            m_refused.insert(step);
            if (answer == u"na" || answer == QLatin1String(ShutdownAnswers::Unreachable))
                m_impossible.insert(step);
            // Restart and power-off refused together share one notice.
            m_refusals << refusalReason(restart, answer);
            // Shown anew with each refusal, replacing the previous notice: after a second one the
            // summary names both steps and the body has two lines. The summary reads m_refused,
            // hence the insertion before it.
            m_services.refusal.show(
                refusalSummary(m_refused.contains(ExpiryStep::Restart), m_refused.contains(ExpiryStep::PowerOff)),
                m_refusals.join(u'\n'));
        });
    };
    if (m_pending.contains(ExpiryStep::Restart))
        ask(true);
    if (m_pending.contains(ExpiryStep::PowerOff))
        ask(false);
}

#pragma once
// What goes along with a running countdown besides the counting: the sleep
// block, the warning before a restart or power-off, the early notice when the
// system will refuse one, and the progress on the launcher entry. It follows
// the countdown's signals and drives the services. No window needed.

#include "actions/ExpirySequence.h"
#include "actions/LauncherEntry.h"

#include <QObject>
#include <QString>
#include <QStringList>

class ComputerShutdown;
class Countdown;
class DesktopNotification;
class SleepBlock;

struct CompanionServices {
    SleepBlock &sleepBlock;
    LauncherEntry &launcher;
    DesktopNotification &warning; // the warning before a restart or power-off
    DesktopNotification &refusal; // the notice that the system will refuse it
    ComputerShutdown &shutdown;
};

class CountdownCompanion : public QObject {
    Q_OBJECT
public:
    // Seconds before the expiry at which a restart or power-off is announced.
    static constexpr qint32 WarningSeconds = 60;

    explicit CountdownCompanion(const CompanionServices &services, QObject *parent = nullptr);
    ~CountdownCompanion() override;

    // Follows the countdown from now on; at each start the steps ticked in
    // the controls then are the ones pending.
    void follow(const Countdown &countdown, const ExpiryControls &controls);

    // What the countdown does, one by one.
    // A countdown of targetSeconds started from zero with these steps ticked.
    void started(qint32 targetSeconds, const ExpiryStepSet &pending);
    void paused();
    void resumed();
    // A tick that did not end the countdown.
    void ticked(qint32 elapsedSeconds);
    // Stopped by the Start/Stop button.
    void stopped();
    // The time is up; called before the expiry actions run.
    void expired();
    // The main window became the active window.
    void windowActivated();
    // The program ends: nothing is held or shown any more.
    void ended();

    // "Der Timer läuft: Herunterfahren in 1 Std 59 Min"
    static QString sleepBlockReason(qint32 remainingSeconds, const ExpiryStepSet &pending);
    // The notice for an answer of the system other than "yes".
    static QString refusalSummary(bool restart, bool powerOff);
    static QString refusalReason(bool restart, const QString &answer);
    static QString warningText(bool restart);

signals:
    // "Abbrechen" in the warning: stop the countdown as the Start/Stop button does.
    void cancelRequested();

private:
    void showOnLauncher(const LauncherState &state);
    void holdSleepBlock();
    void showWarning();
    void withdrawWarning();
    void askWhetherAllowed();

    CompanionServices m_services;
    ExpiryStepSet m_pending;
    qint32 m_target = 0;
    qint32 m_elapsed = 0;
    bool m_counting = false; // running or paused
    bool m_paused = false;
    bool m_warned = false;
    quint64 m_start = 0; // number of the latest start; answers for an older one are stale
    QStringList m_refusals;
    ExpiryStepSet m_refused;    // restart or power-off, as the system answered at the start
    ExpiryStepSet m_impossible; // of those, what it cannot do at all
    LauncherState m_shown;      // what the launcher entry shows now
};

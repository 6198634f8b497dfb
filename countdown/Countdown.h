#pragma once
// The countdown: two counters, the one-second tick, and what the three time
// events (start/stop, pause/resume, tick) do to them. It tells what happened
// through its signals and knows nothing of the window that shows it, so a test
// drives it alone and calls the ticks directly.

#include <QObject>
#include <QString>
#include <QTimer>

class Countdown : public QObject {
    Q_OBJECT
public:
    // Idle: nothing counts (before the first start, after a stop or the expiry).
    // Running: the timer ticks. Paused: stopped by "Pause", kept for "Weiter".
    enum class State { Idle, Running, Paused };
    Q_ENUM(State)

    explicit Countdown(QObject *parent = nullptr);

    // Start a countdown of the given time texts, or stop the running one.
    // Throws EConvertError when a time text is not an integer; the countdown
    // then stays as it was and emits nothing.
    void BtnStartClick(const QString &hoursText, const QString &minutesText, const QString &secondsText);
    // Pause the running countdown, or resume the paused one.
    void BtnStopClick();
    // One tick: count a second, show it, and at expiry stop and say so.
    void TimerTimer();

    State state() const { return m_state; }
    bool isRunning() const { return m_state == State::Running; }
    qint32 ElapsedSeconds() const { return m_elapsedSeconds; }
    qint32 TargetSeconds() const { return m_targetSeconds; }
    QTimer &timer() { return m_timer; }

    // The program ends: the countdown stops where it is, and nothing more
    // runs; only abandoned() tells of it.
    void abandon();

    // "h Std - m Min - s Sek" for n elapsed seconds.
    static QString elapsedTimeText(qint32 n);

    // h*3600 + m*60 + s, computed in 64 bits and clamped to the 32-bit range.
    static qint32 lengthInSeconds(qint32 hours, qint32 minutes, qint32 seconds);

signals:
    // A countdown of targetSeconds begins from zero; the stateChanged() of
    // the start comes right after it.
    void started(qint32 targetSeconds);
    // After a start, a stop, a pause or a resume.
    void stateChanged(Countdown::State state);
    // The elapsed time after each tick, and the zero time after a stop.
    void displayTextChanged(const QString &text);
    // Each tick, with the elapsed seconds, the expiring one included: it
    // comes before expired().
    void ticked(qint32 elapsedSeconds);
    // The time is up. The timer has stopped and the countdown is idle, but no
    // stateChanged() is emitted for it: the receiver shows the end in the
    // order of its own expiry steps. Whatever the receiver throws leaves the
    // tick.
    void expired();
    // A tick of the timer ended with this error; the countdown itself never shows a window.
    void failed(const QString &message);
    // The program ends while a countdown runs or is paused, or after it.
    void abandoned();

private:
    void setState(State state);

    QTimer m_timer; // active exactly while Running
    State m_state = State::Idle;
    qint32 m_elapsedSeconds = 0;
    qint32 m_targetSeconds = 0;
};

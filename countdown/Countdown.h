#pragma once
// The countdown: two counters, the one-second tick, and what the three time
// events (start/stop, pause/resume, tick) do. It reaches the window only
// through CountdownView, so a test drives it with a small fake view and calls
// the ticks directly.

#include <QObject>
#include <QString>
#include <QTimer>

class CountdownView {
public:
    virtual ~CountdownView() = default;

    // The current texts of the hours, minutes and seconds inputs.
    virtual QString hoursText() const = 0;
    virtual QString minutesText() const = 0;
    virtual QString secondsText() const = 0;

    virtual void setTimeDisplay(const QString &text) = 0;
    virtual void setStartCaption(const QString &caption) = 0;
    virtual void setPauseCaption(const QString &caption) = 0;
    virtual void setPauseEnabled(bool enabled) = 0;

    virtual void StopSound() = 0; // harmless in every state, never throws
    virtual void EnableInputs(bool Enabled) = 0;
    virtual void restoreAndBringToFront() = 0; // un-minimise the program and raise the main window
    virtual void doActions() = 0;              // the expiry actions; may throw
};

class Countdown : public QObject {
    Q_OBJECT
public:
    // Idle: nothing counts (before the first start, after a stop or the expiry).
    // Running: the timer ticks. Paused: stopped by "Pause", kept for "Weiter".
    enum class State { Idle, Running, Paused };

    explicit Countdown(CountdownView &view, QObject *parent = nullptr);

    // Start a countdown, or stop the running one. Throws EConvertError when a
    // time text is not an integer; the countdown then stays idle.
    void BtnStartClick();
    // Pause the running countdown, or resume the paused one.
    void BtnStopClick();
    // One tick: count a second, show it, and at expiry run the actions.
    void TimerTimer();

    State state() const { return m_state; }
    bool isRunning() const { return m_state == State::Running; }
    qint32 ElapsedSeconds() const { return m_elapsedSeconds; }
    qint32 TargetSeconds() const { return m_targetSeconds; }
    QTimer &timer() { return m_timer; }

    // The program ends: the countdown stops where it is, and nothing more runs.
    void abandon();

    // "h Std - m Min - s Sek" for n elapsed seconds.
    static QString elapsedTimeText(qint32 n);

    // h*3600 + m*60 + s, computed in 64 bits and clamped to the 32-bit range.
    static qint32 lengthInSeconds(qint32 hours, qint32 minutes, qint32 seconds);

signals:
    // A tick of the timer ended with this error; the countdown itself never shows a window.
    void failed(const QString &message);

private:
    CountdownView &m_view;
    QTimer m_timer; // active exactly while Running
    State m_state = State::Idle;
    qint32 m_elapsedSeconds = 0;
    qint32 m_targetSeconds = 0;
};

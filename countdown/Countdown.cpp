#include "countdown/Countdown.h"

#include "core/Exceptions.h"
#include "core/StrToInt.h"

#include <algorithm>
#include <limits>

Countdown::Countdown(CountdownView &view, QObject *parent) : QObject(parent), m_view(view)
{
    // Qt's default coarse timer may fire up to 5 % early; a precise one never
    // fires before the full second, so a countdown can only end late, never early.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1000);
    // An error of the tick (the expiry actions) ends only this tick; the
    // window shows it.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        try {
            TimerTimer();
        } catch (const Exception &e) {
            emit failed(e.message());
        } catch (const std::exception &e) {
            emit failed(QString::fromLocal8Bit(e.what()));
        }
    });
}

QString Countdown::elapsedTimeText(qint32 n)
{
    const qint32 hours = n / 3600;
    const qint32 minutes = (n / 60) % 60;
    const qint32 seconds = n % 60;
    return QStringLiteral("%1 Std - %2 Min - %3 Sek").arg(hours).arg(minutes).arg(seconds);
}

qint32 Countdown::lengthInSeconds(qint32 hours, qint32 minutes, qint32 seconds)
{
    const qint64 total = qint64(hours) * 3600 + qint64(minutes) * 60 + qint64(seconds);
    return qint32(std::clamp<qint64>(total, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

void Countdown::BtnStartClick()
{
    m_view.StopSound();
    m_view.setPauseCaption(QStringLiteral("Pause"));

    if (m_state == State::Running) {
        m_view.setPauseEnabled(false);
        m_view.setStartCaption(QStringLiteral("Start"));
        m_timer.stop();
        m_state = State::Idle;
        m_view.EnableInputs(true);
        m_view.setTimeDisplay(QStringLiteral("0 Std - 0 Min - 0 Sek"));
        return;
    }

    m_elapsedSeconds = 0;
    m_targetSeconds = 0;
    const qint32 hours = StrToInt(m_view.hoursText());
    const qint32 minutes = StrToInt(m_view.minutesText());
    const qint32 seconds = StrToInt(m_view.secondsText());
    m_targetSeconds = lengthInSeconds(hours, minutes, seconds);
    m_view.setPauseEnabled(true);
    m_view.setStartCaption(QStringLiteral("Stop"));
    m_timer.start(); // a fresh interval: the first tick comes one full second from now
    m_state = State::Running;
    m_view.EnableInputs(false);
}

void Countdown::BtnStopClick()
{
    if (m_state == State::Running) {
        m_view.setPauseCaption(QStringLiteral("Weiter"));
        m_timer.stop();
        m_state = State::Paused;
    } else {
        m_view.setPauseCaption(QStringLiteral("Pause"));
        m_timer.start();
        m_state = State::Running;
    }
}

void Countdown::abandon()
{
    m_timer.stop();
    m_state = State::Idle;
}

void Countdown::TimerTimer()
{
    // Ticks are counted, not measured: a late tick is not made up for, so the
    // countdown may end late but never early. Saturate rather than overflow.
    if (m_elapsedSeconds < std::numeric_limits<qint32>::max())
        ++m_elapsedSeconds;
    m_view.setTimeDisplay(elapsedTimeText(m_elapsedSeconds));
    if (m_elapsedSeconds < m_targetSeconds)
        return;

    m_timer.stop();
    m_state = State::Idle;
    m_view.restoreAndBringToFront();
    m_view.setTimeDisplay(QStringLiteral("Der Timer ist abgelaufen!"));
    m_view.setPauseEnabled(false);
    m_view.setStartCaption(QStringLiteral("Start"));
    m_view.EnableInputs(true);
    m_view.doActions();
}

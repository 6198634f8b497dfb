#include "countdown/Countdown.h"

#include "core/Exceptions.h"
#include "core/StrToInt.h"

#include <algorithm>
#include <limits>

Countdown::Countdown(QObject *parent) : QObject(parent)
{
    // Qt's default coarse timer may fire up to 5 % early; a precise one never
    // fires before the full second, so a countdown can only end late, never early.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1000);
    // An error of the tick (the expiry's receiver) ends only this tick; the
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

void Countdown::setState(State state)
{
    m_state = state;
    emit stateChanged(state);
}

void Countdown::BtnStartClick(const QString &hoursText, const QString &minutesText, const QString &secondsText)
{
    if (m_state == State::Running) {
        m_timer.stop();
        setState(State::Idle);
        emit displayTextChanged(elapsedTimeText(0));
        return;
    }

    m_elapsedSeconds = 0;
    m_targetSeconds = 0;
    const qint32 hours = StrToInt(hoursText);
    const qint32 minutes = StrToInt(minutesText);
    const qint32 seconds = StrToInt(secondsText);
    m_targetSeconds = lengthInSeconds(hours, minutes, seconds);
    m_timer.start(); // a fresh interval: the first tick comes one full second from now
    emit started(m_targetSeconds);
    setState(State::Running);
}

void Countdown::BtnStopClick()
{
    if (m_state == State::Running) {
        m_timer.stop();
        setState(State::Paused);
    } else {
        m_timer.start();
        setState(State::Running);
    }
}

void Countdown::abandon()
{
    m_timer.stop();
    m_state = State::Idle;
    emit abandoned();
}

void Countdown::TimerTimer()
{
    // Ticks are counted, not measured: a late tick is not made up for, so the
    // countdown may end late but never early. Saturate rather than overflow.
    if (m_elapsedSeconds < std::numeric_limits<qint32>::max())
        ++m_elapsedSeconds;
    emit displayTextChanged(elapsedTimeText(m_elapsedSeconds));
    emit ticked(m_elapsedSeconds);
    if (m_elapsedSeconds < m_targetSeconds)
        return;

    m_timer.stop();
    m_state = State::Idle;
    emit expired();
}

/*
 * Drives a Countdown by calling its button and tick handlers directly, so that a count of many
 * seconds needs no waiting; one test lets the real timer fire. Watched keeps a countdown together
 * with the texts a start reads and notes its signals in one list, so tests can check their order
 * as well as their content. Typically a test sets the texts, starts, clears the list to drop what
 * the start told, then ticks and compares. The start button also stops a running countdown, so the
 * same call begins or ends a count depending on the state.
 */
#include "core/Exceptions.h"
#include "countdown/Countdown.h"

#include <QtTest>

#include <functional>

namespace {

using State = Countdown::State;

// A countdown with the time texts a window would hand in, and what it said
// through its signals: each signal is noted in one list, in order.
struct Watched {
    // Set these before start(), which reads them at each press. Left at zero, they give a
    // countdown that expires on its first tick.
    QString hours = "0", minutes = "0", seconds = "0";
    // Must stay above the spies: members are built in the order of declaration, and each spy
    // connects to the countdown in its initialiser.
    Countdown countdown;
    QSignalSpy states{&countdown, &Countdown::stateChanged};
    QSignalSpy displays{&countdown, &Countdown::displayTextChanged};
    QSignalSpy expiries{&countdown, &Countdown::expired};
    // The spies keep arguments per signal but cannot show which of two different signals came
    // first; this list can.
    QStringList events;
    // Runs inside the expired signal, so it sees the countdown as a listener does and may throw
    // through the emit. Empty means nothing more to do.
    std::function<void()> onExpired;

    // The spies are connected before this body runs, and Qt calls slots in the order of
    // connection. A spy has therefore counted a signal even when a handler connected here throws.
    // All connections are direct within one thread, so the list is complete once the call that
    // emits has returned.
    Watched()
    {
        QObject::connect(&countdown, &Countdown::stateChanged, &countdown, [this](State s) {
            events << QString("state ") + QMetaEnum::fromType<State>().valueToKey(int(s));
        });
        QObject::connect(&countdown, &Countdown::displayTextChanged, &countdown,
                         [this](const QString &text) { events << "display " + text; });
        // The event is noted before the callback, so it stays in the list when the callback
        // throws.
        QObject::connect(&countdown, &Countdown::expired, &countdown, [this] {
            events << "expired";
            if (onExpired)
                onExpired();
        });
    }
    void start() { countdown.BtnStartClick(hours, minutes, seconds); }
    // A null string before the first display text, otherwise the text last told.
    QString display() const { return displays.isEmpty() ? QString() : displays.last().at(0).toString(); }
    // With nothing told yet this is Idle, the state of a fresh countdown. An expiry tells no
    // state, so after one this still gives Running although the countdown is Idle.
    State lastState() const { return states.isEmpty() ? State::Idle : states.last().at(0).value<State>(); }
};

// The state last told is the state the countdown is in, and the timer ticks exactly while it runs.
void verifyState(Watched &w, State expected)
{
    // A failing QCOMPARE returns from this helper only: the test is marked as failed, but its
    // remaining lines still run.
    QCOMPARE(w.countdown.state(), expected);
    QCOMPARE(w.lastState(), expected);
    QCOMPARE(w.countdown.timer().isActive(), expected == State::Running);
}

} // namespace

// Qt Test runs the private slots as tests. One ending in _data is not a test itself: it fills the
// table for the slot of the same name without the ending, which then runs once per row.
class TestCountdown : public QObject {
    Q_OBJECT
private slots:
    void elapsedTimeText_data();
    void elapsedTimeText();
    void lengthInSeconds_data();
    void lengthInSeconds();
    void expiresOnTickN_data();
    void expiresOnTickN();
    void expirySteps();
    void stopWhileRunning();
    void pauseAndResume();
    void startWhilePausedBeginsAgain();
    void conversionErrorKeepsIdle_data();
    void conversionErrorKeepsIdle();
    void actionErrorLeavesCountdownIdle();
    void actionErrorOfATimerTickIsTold();
    void newStartKeepsExpiryTextUntilFirstTick();
    void productTimerIsPreciseOneSecond();
    void stateFollowsTheButtons_data();
    void stateFollowsTheButtons();
    void tellsWhatAFollowerNeeds_data();
    void tellsWhatAFollowerNeeds();
};

void TestCountdown::elapsedTimeText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0 Std - 0 Min - 0 Sek";
    QTest::newRow("59") << 59 << "0 Std - 0 Min - 59 Sek";
    QTest::newRow("60") << 60 << "0 Std - 1 Min - 0 Sek";
    QTest::newRow("3725") << 3725 << "1 Std - 2 Min - 5 Sek";
    // Hours are the largest unit and do not wrap at 24: 90000 / 3600 = 25.
    QTest::newRow("90000, beyond a day") << 90000 << "25 Std - 0 Min - 0 Sek";
    // 596523 * 3600 + 14 * 60 + 7 = 2147483647, so the split must hold up to the largest int.
    QTest::newRow("int max") << 2147483647 << "596523 Std - 14 Min - 7 Sek";
}

void TestCountdown::elapsedTimeText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(Countdown::elapsedTimeText(seconds), text);
}

void TestCountdown::lengthInSeconds_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("length");
    QTest::newRow("5 min") << 0 << 5 << 0 << 300;
    QTest::newRow("1:02:05") << 1 << 2 << 5 << 3725;
    // Negative parts are not refused: -1 * 60 gives a length of -60.
    QTest::newRow("minus one minute") << 0 << -1 << 0 << -60;
    QTest::newRow("overflow clamps high") << 2147483647 << 0 << 0 << 2147483647;
    // The LL suffix is there because 2147483648 does not fit an int before the minus is applied.
    QTest::newRow("overflow clamps low") << int(-2147483648LL) << 0 << 0 << int(-2147483648LL);
    QTest::newRow("sum just fits") << 596523 << 14 << 7 << 2147483647;
    // One second more than the row above would be 2147483648, which no int holds. The result stays
    // at the maximum instead of wrapping to a negative length.
    QTest::newRow("sum one over") << 596523 << 14 << 8 << 2147483647;
}

void TestCountdown::lengthInSeconds()
{
    QFETCH(int, h);
    QFETCH(int, m);
    QFETCH(int, s);
    QFETCH(int, length);
    QCOMPARE(Countdown::lengthInSeconds(h, m, s), length);
}

void TestCountdown::expiresOnTickN_data()
{
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("ticksToExpiry");
    // The end is noticed on a tick, not at the start, so even a zero length runs until tick 1.
    QTest::newRow("all zero: first tick") << "0"
                                          << "0"
                                          << "0" << 1;
    QTest::newRow("negative length: first tick") << "0"
                                                 << "-1"
                                                 << "0" << 1;
    QTest::newRow("3 seconds") << "0"
                               << "0"
                               << "3" << 3;
    // A leading $ marks a hexadecimal number, so $A is 10.
    QTest::newRow("$A seconds") << "0"
                                << "0"
                                << "$A" << 10;
    // A blank before the number is accepted; one after it is a conversion error, as
    // conversionErrorKeepsIdle shows.
    QTest::newRow("space before 5") << "0"
                                    << "0"
                                    << " 5" << 5;
    QTest::newRow("1 min 2 s") << "0"
                               << "1"
                               << "2" << 62;
}

void TestCountdown::expiresOnTickN()
{
    QFETCH(QString, h);
    QFETCH(QString, m);
    QFETCH(QString, s);
    QFETCH(int, ticksToExpiry);

    Watched w;
    w.hours = h;
    w.minutes = m;
    w.seconds = s;
    w.start();
    verifyState(w, State::Running);

    // Covers the ticks before the last: for 3 seconds, ticks 1 and 2. With one tick to expiry the
    // loop is skipped, and the tick below it is the first.
    for (int tick = 1; tick < ticksToExpiry; ++tick) {
        w.countdown.TimerTimer();
        QVERIFY2(w.countdown.isRunning(), "ended early");
        QCOMPARE(w.display(), Countdown::elapsedTimeText(tick));
    }
    QCOMPARE(w.expiries.count(), 0);
    w.countdown.TimerTimer();
    QVERIFY(!w.countdown.isRunning());
    QCOMPARE(w.expiries.count(), 1);
    QCOMPARE(w.countdown.ElapsedSeconds(), ticksToExpiry);
    // The expiring tick shows its elapsed time; the window then shows the end.
    QCOMPARE(w.display(), Countdown::elapsedTimeText(ticksToExpiry));
    // Checked directly and not through verifyState, which would also compare the last state told,
    // still Running after an expiry.
    QCOMPARE(w.countdown.state(), State::Idle);
    QVERIFY(!w.countdown.timer().isActive());
}

void TestCountdown::expirySteps()
{
    Watched w;
    w.start();
    w.events.clear();
    // Starts as false, so the test also fails if the handler is never called. It is set during the
    // signal, because a check afterwards could not tell whether the timer stopped before or after
    // the expiry was told.
    bool idleWhenTold = false;
    w.onExpired = [&] { idleWhenTold = w.countdown.state() == State::Idle && !w.countdown.timer().isActive(); };
    w.countdown.TimerTimer();
    // The elapsed text of tick 1 is told, then the expiry, after the timer stopped;
    // the expiry itself tells no state, so the window shows the end in its own order.
    QCOMPARE(w.events, QStringList({"display 0 Std - 0 Min - 1 Sek", "expired"}));
    QVERIFY(idleWhenTold);
}

void TestCountdown::stopWhileRunning()
{
    Watched w;
    w.minutes = "5";
    w.start();
    w.countdown.TimerTimer();
    w.countdown.TimerTimer();
    w.events.clear();
    // The second press of the same button, which stops the running countdown.
    w.start();
    verifyState(w, State::Idle);
    QCOMPARE(w.display(), QString("0 Std - 0 Min - 0 Sek"));
    // Idle first (the window enables its inputs), then the zero time.
    QCOMPARE(w.events, QStringList({"state Idle", "display 0 Std - 0 Min - 0 Sek"}));
    QCOMPARE(w.countdown.ElapsedSeconds(), 2); // kept until the next start
    QCOMPARE(w.expiries.count(), 0);
}

void TestCountdown::pauseAndResume()
{
    Watched w;
    w.seconds = "4";
    w.start();
    w.countdown.TimerTimer();
    w.countdown.TimerTimer();

    w.countdown.BtnStopClick();
    verifyState(w, State::Paused);
    QCOMPARE(w.display(), QString("0 Std - 0 Min - 2 Sek"));
    QCOMPARE(w.countdown.ElapsedSeconds(), 2);

    // The same button resumes. The count goes on from 2, so the 4 second countdown expires after
    // two more ticks.
    w.countdown.BtnStopClick();
    verifyState(w, State::Running);
    w.countdown.TimerTimer();
    QCOMPARE(w.display(), QString("0 Std - 0 Min - 3 Sek"));
    w.countdown.TimerTimer();
    QCOMPARE(w.expiries.count(), 1);
}

void TestCountdown::startWhilePausedBeginsAgain()
{
    Watched w;
    w.seconds = "2";
    w.start();
    w.countdown.TimerTimer();
    w.countdown.BtnStopClick();
    w.events.clear();

    w.start();
    verifyState(w, State::Running);
    QCOMPARE(w.events, QStringList({"state Running"})); // nothing shown until the first tick
    QCOMPARE(w.countdown.ElapsedSeconds(), 0);
    QCOMPARE(w.display(), QString("0 Std - 0 Min - 1 Sek")); // the paused time stays until the first tick
    // The text equals the one from before the pause, so it proves little alone. Still running
    // does: had the count resumed at 1, this tick would have been the second and the last.
    w.countdown.TimerTimer();
    QCOMPARE(w.display(), QString("0 Std - 0 Min - 1 Sek"));
    QVERIFY(w.countdown.isRunning());
    w.countdown.TimerTimer();
    QVERIFY(!w.countdown.isRunning());
}

void TestCountdown::conversionErrorKeepsIdle_data()
{
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty minutes") << "0"
                                   << ""
                                   << "0" << QString::fromUtf8("'' ist kein gültiger Integerwert");
    QTest::newRow("letter in hours") << "a"
                                     << "5"
                                     << "0" << QString::fromUtf8("'a' ist kein gültiger Integerwert");
    QTest::newRow("trailing space in seconds") << "0"
                                               << "5"
                                               << "5 " << QString::fromUtf8("'5 ' ist kein gültiger Integerwert");
}

void TestCountdown::conversionErrorKeepsIdle()
{
    QFETCH(QString, h);
    QFETCH(QString, m);
    QFETCH(QString, s);
    QFETCH(QString, message);

    Watched w;
    w.hours = h;
    w.minutes = m;
    w.seconds = s;
    try {
        w.start();
        // QFAIL returns from the test, so the checks below the catch block run only after a
        // conversion error.
        QFAIL("no conversion error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), message);
    }
    // Nothing told: the window keeps its captions, its inputs and its display.
    QCOMPARE(w.events, QStringList());
    QCOMPARE(w.countdown.state(), State::Idle);
    QVERIFY(!w.countdown.timer().isActive());
    // In the rows with valid minutes, 5 would already give 300 seconds. A target of 0 shows that
    // nothing is stored unless all three texts convert.
    QCOMPARE(w.countdown.ElapsedSeconds(), 0);
    QCOMPARE(w.countdown.TargetSeconds(), 0);
}

void TestCountdown::actionErrorLeavesCountdownIdle()
{
    Watched w;
    w.onExpired = [] { throw EMCIDeviceError("kaputt"); };
    w.start();
    // The exception passes from the handler through the emit and out of the tick. The countdown
    // must therefore be Idle with its timer stopped before it tells the expiry, as nothing after
    // the emit runs.
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, w.countdown.TimerTimer());
    QCOMPARE(w.countdown.state(), State::Idle);
    QVERIFY(!w.countdown.timer().isActive());
    QCOMPARE(w.expiries.count(), 1);
}

void TestCountdown::actionErrorOfATimerTickIsTold()
{
    // From the timer (not called directly) the error ends the tick and is told.
    Watched w;
    w.onExpired = [] { throw EMCIDeviceError("kaputt"); };
    QSignalSpy failures(&w.countdown, &Countdown::failed);
    w.start();
    // Runs the event loop until the signal comes, at most 3000 ms. The zero length expires on the
    // first real tick, after about 1000 ms.
    QVERIFY(failures.wait(3000));
    QCOMPARE(failures.first().at(0).toString(), QString("kaputt"));
    QCOMPARE(w.countdown.state(), State::Idle);
}

void TestCountdown::newStartKeepsExpiryTextUntilFirstTick()
{
    Watched w;
    w.seconds = "2";
    w.start();
    w.countdown.TimerTimer();
    w.countdown.TimerTimer();
    QCOMPARE(w.expiries.count(), 1);
    // The number of texts is compared, not the last text, since telling the same text again would
    // also overwrite what the window shows.
    const int displaysBefore = w.displays.count();
    w.start();
    QCOMPARE(w.displays.count(), displaysBefore); // the window's expiry text stays
    w.countdown.TimerTimer();
    QCOMPARE(w.display(), QString("0 Std - 0 Min - 1 Sek"));
}

void TestCountdown::productTimerIsPreciseOneSecond()
{
    Countdown countdown;
    // Qt's default is a coarse timer, which may be off by about 5 percent, so the precise type has
    // to be set explicitly.
    QCOMPARE(countdown.timer().timerType(), Qt::PreciseTimer);
    QCOMPARE(countdown.timer().interval(), 1000);
    QVERIFY(!countdown.timer().isSingleShot());
    QVERIFY(!countdown.isRunning());
}

void TestCountdown::stateFollowsTheButtons_data()
{
    // Presses: S = Start/Stop, P = Pause/Weiter, T = one tick (of a 2 s countdown), A = abandon.
    QTest::addColumn<QString>("presses");
    QTest::addColumn<int>("state");
    using S = Countdown::State;
    QTest::newRow("nothing") << "" << int(S::Idle);
    QTest::newRow("start") << "S" << int(S::Running);
    QTest::newRow("start, stop") << "SS" << int(S::Idle);
    QTest::newRow("pause") << "SP" << int(S::Paused);
    QTest::newRow("pause, resume") << "SPP" << int(S::Running);
    QTest::newRow("start while paused begins anew") << "SPS" << int(S::Running);
    QTest::newRow("one tick") << "ST" << int(S::Running);
    QTest::newRow("expired") << "STT" << int(S::Idle);
    // Abandoning leaves the countdown Idle, yet tellsWhatAFollowerNeeds shows that it tells no
    // Idle state.
    QTest::newRow("program ends while running") << "SA" << int(S::Idle);
    QTest::newRow("program ends while paused") << "SPA" << int(S::Idle);
}

void TestCountdown::stateFollowsTheButtons()
{
    QFETCH(QString, presses);
    QFETCH(int, state);
    Watched w;
    w.seconds = "2";
    for (const QChar press : presses) {
        switch (press.unicode()) {
        case 'S': w.start(); break;
        case 'P': w.countdown.BtnStopClick(); break;
        case 'T': w.countdown.TimerTimer(); break;
        case 'A': w.countdown.abandon(); break;
        }
    }
    QCOMPARE(int(w.countdown.state()), state);
    // The timer ticks exactly while the countdown runs.
    QCOMPARE(w.countdown.timer().isActive(), w.countdown.state() == Countdown::State::Running);
}

void TestCountdown::tellsWhatAFollowerNeeds_data()
{
    // Presses as above, of a 2 s countdown, and every signal in the order told.
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QStringList>("told");
    // The length comes before the state, so a follower knows the target by the time it hears
    // Running.
    QTest::newRow("start") << "S" << QStringList{"started 2", "state Running"};
    QTest::newRow("the expiring tick comes before the expiry")
        << "STT" << QStringList{"started 2", "state Running", "ticked 1", "ticked 2", "expired"};
    QTest::newRow("pause, resume") << "SPP"
                                   << QStringList{"started 2", "state Running", "state Paused", "state Running"};
    // Unlike a resume, this tells the length again, which lets a follower tell the two apart.
    QTest::newRow("start while paused is a start")
        << "SPS" << QStringList{"started 2", "state Running", "state Paused", "started 2", "state Running"};
    QTest::newRow("stop") << "STS" << QStringList{"started 2", "state Running", "ticked 1", "state Idle"};
    QTest::newRow("program ends while running") << "SA" << QStringList{"started 2", "state Running", "abandoned"};
    // Told even when nothing was running.
    QTest::newRow("program ends before any start") << "A" << QStringList{"abandoned"};
}

void TestCountdown::tellsWhatAFollowerNeeds()
{
    QFETCH(QString, presses);
    QFETCH(QStringList, told);
    // displayTextChanged is left unconnected here, so the expected lists hold no display texts.
    Countdown countdown;
    QStringList heard;
    connect(&countdown, &Countdown::started, &countdown,
            [&](qint32 target) { heard << QString("started %1").arg(target); });
    connect(&countdown, &Countdown::stateChanged, &countdown,
            [&](State s) { heard << QString("state ") + QMetaEnum::fromType<State>().valueToKey(int(s)); });
    connect(&countdown, &Countdown::ticked, &countdown,
            [&](qint32 elapsed) { heard << QString("ticked %1").arg(elapsed); });
    connect(&countdown, &Countdown::expired, &countdown, [&] { heard << "expired"; });
    connect(&countdown, &Countdown::abandoned, &countdown, [&] { heard << "abandoned"; });
    for (const QChar press : presses) {
        switch (press.unicode()) {
        case 'S': countdown.BtnStartClick("0", "0", "2"); break;
        case 'P': countdown.BtnStopClick(); break;
        case 'T': countdown.TimerTimer(); break;
        case 'A': countdown.abandon(); break;
        }
    }
    QCOMPARE(heard, told);
}

// Creates an application object without a GUI, which is enough for the event loop that the timer
// test needs.
QTEST_GUILESS_MAIN(TestCountdown)
#include "tst_countdown.moc"

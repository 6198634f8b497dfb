#include "core/Exceptions.h"
#include "countdown/Countdown.h"

#include <QtTest>

namespace {

// Records what the countdown writes to the window, in order.
class FakeView : public CountdownView {
public:
    QString hours = "0", minutes = "0", seconds = "0";
    QString display = "0 Std - 0 Min - 0 Sek";
    QString startCaption = "START";
    QString pauseCaption = "Pause";
    bool pauseEnabled = false;
    bool inputsEnabled = true;
    int stopSoundCalls = 0;
    int raiseCalls = 0;
    int actionCalls = 0;
    QStringList displayHistory;
    QStringList events;
    std::function<void()> onActions;

    QString hoursText() const override { return hours; }
    QString minutesText() const override { return minutes; }
    QString secondsText() const override { return seconds; }
    void setTimeDisplay(const QString &t) override
    {
        display = t;
        displayHistory << t;
    }
    void setStartCaption(const QString &c) override { startCaption = c; }
    void setPauseCaption(const QString &c) override { pauseCaption = c; }
    void setPauseEnabled(bool e) override { pauseEnabled = e; }
    void StopSound() override
    {
        ++stopSoundCalls;
        events << "stopSound";
    }
    void EnableInputs(bool e) override
    {
        inputsEnabled = e;
        events << (e ? "enable" : "disable");
    }
    void restoreAndBringToFront() override
    {
        ++raiseCalls;
        events << "raise";
    }
    void doActions() override
    {
        ++actionCalls;
        events << "actions";
        if (onActions)
            onActions();
    }
};

struct Row {
    bool timer;
    bool pauseEnabled;
    QString pauseCaption;
    QString startCaption;
    bool inputs;
};

void verifyState(const Countdown &c, const FakeView &v, const Row &expected)
{
    QCOMPARE(c.isRunning(), expected.timer);
    QCOMPARE(v.pauseEnabled, expected.pauseEnabled);
    QCOMPARE(v.pauseCaption, expected.pauseCaption);
    QCOMPARE(v.startCaption, expected.startCaption);
    QCOMPARE(v.inputsEnabled, expected.inputs);
}

const Row kIdleAfterStop{false, false, "Pause", "Start", true};
const Row kRunning{true, true, "Pause", "Stop", false};
const Row kPaused{false, true, "Weiter", "Stop", false};

} // namespace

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
    void newStartKeepsExpiryTextUntilFirstTick();
    void productTimerIsPreciseOneSecond();
    void stateFollowsTheButtons_data();
    void stateFollowsTheButtons();
};

void TestCountdown::elapsedTimeText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0 Std - 0 Min - 0 Sek";
    QTest::newRow("59") << 59 << "0 Std - 0 Min - 59 Sek";
    QTest::newRow("60") << 60 << "0 Std - 1 Min - 0 Sek";
    QTest::newRow("3725") << 3725 << "1 Std - 2 Min - 5 Sek";
    QTest::newRow("90000, beyond a day") << 90000 << "25 Std - 0 Min - 0 Sek";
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
    QTest::newRow("minus one minute") << 0 << -1 << 0 << -60;
    QTest::newRow("overflow clamps high") << 2147483647 << 0 << 0 << 2147483647;
    QTest::newRow("overflow clamps low") << int(-2147483648LL) << 0 << 0 << int(-2147483648LL);
    QTest::newRow("sum just fits") << 596523 << 14 << 7 << 2147483647;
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
    QTest::newRow("all zero: first tick") << "0"
                                          << "0"
                                          << "0" << 1;
    QTest::newRow("negative length: first tick") << "0"
                                                 << "-1"
                                                 << "0" << 1;
    QTest::newRow("3 seconds") << "0"
                               << "0"
                               << "3" << 3;
    QTest::newRow("$A seconds") << "0"
                                << "0"
                                << "$A" << 10;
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

    FakeView view;
    view.hours = h;
    view.minutes = m;
    view.seconds = s;
    Countdown countdown(view);
    countdown.BtnStartClick();
    verifyState(countdown, view, kRunning);

    for (int tick = 1; tick < ticksToExpiry; ++tick) {
        countdown.TimerTimer();
        QVERIFY2(countdown.isRunning(), "ended early");
        QCOMPARE(view.display, Countdown::elapsedTimeText(tick));
    }
    QCOMPARE(view.actionCalls, 0);
    countdown.TimerTimer();
    QVERIFY(!countdown.isRunning());
    QCOMPARE(view.actionCalls, 1);
    QCOMPARE(countdown.ElapsedSeconds(), ticksToExpiry);
    QCOMPARE(view.display, QString("Der Timer ist abgelaufen!"));
    verifyState(countdown, view, kIdleAfterStop);
}

void TestCountdown::expirySteps()
{
    FakeView view;
    Countdown countdown(view);
    countdown.BtnStartClick();
    view.events.clear();
    view.displayHistory.clear();
    countdown.TimerTimer();
    // The elapsed text of tick 1 is written, then replaced by the expiry text.
    QCOMPARE(view.displayHistory, QStringList({"0 Std - 0 Min - 1 Sek", "Der Timer ist abgelaufen!"}));
    // Raised before the inputs come back, actions last.
    QCOMPARE(view.events, QStringList({"raise", "enable", "actions"}));
}

void TestCountdown::stopWhileRunning()
{
    FakeView view;
    view.minutes = "5";
    Countdown countdown(view);
    countdown.BtnStartClick();
    countdown.TimerTimer();
    countdown.TimerTimer();
    view.events.clear();
    countdown.BtnStartClick();
    verifyState(countdown, view, kIdleAfterStop);
    QCOMPARE(view.display, QString("0 Std - 0 Min - 0 Sek"));
    QCOMPARE(view.events, QStringList({"stopSound", "enable"}));
    QCOMPARE(countdown.ElapsedSeconds(), 2); // kept until the next start
    QCOMPARE(view.actionCalls, 0);
}

void TestCountdown::pauseAndResume()
{
    FakeView view;
    view.seconds = "4";
    Countdown countdown(view);
    countdown.BtnStartClick();
    countdown.TimerTimer();
    countdown.TimerTimer();

    countdown.BtnStopClick();
    verifyState(countdown, view, kPaused);
    QCOMPARE(view.display, QString("0 Std - 0 Min - 2 Sek"));
    QCOMPARE(countdown.ElapsedSeconds(), 2);

    countdown.BtnStopClick();
    verifyState(countdown, view, kRunning);
    countdown.TimerTimer();
    QCOMPARE(view.display, QString("0 Std - 0 Min - 3 Sek"));
    countdown.TimerTimer();
    QCOMPARE(view.actionCalls, 1);
}

void TestCountdown::startWhilePausedBeginsAgain()
{
    FakeView view;
    view.seconds = "2";
    Countdown countdown(view);
    countdown.BtnStartClick();
    countdown.TimerTimer();
    countdown.BtnStopClick();
    const int soundStopsBefore = view.stopSoundCalls;

    countdown.BtnStartClick();
    verifyState(countdown, view, kRunning);
    QCOMPARE(view.stopSoundCalls, soundStopsBefore + 1);
    QCOMPARE(countdown.ElapsedSeconds(), 0);
    QCOMPARE(view.display, QString("0 Std - 0 Min - 1 Sek")); // the paused time stays until the first tick
    countdown.TimerTimer();
    QCOMPARE(view.display, QString("0 Std - 0 Min - 1 Sek"));
    QVERIFY(countdown.isRunning());
    countdown.TimerTimer();
    QVERIFY(!countdown.isRunning());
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

    FakeView view;
    view.hours = h;
    view.minutes = m;
    view.seconds = s;
    Countdown countdown(view);
    try {
        countdown.BtnStartClick();
        QFAIL("no conversion error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), message);
    }
    verifyState(countdown, view, Row{false, false, "Pause", "START", true});
    QCOMPARE(view.display, QString("0 Std - 0 Min - 0 Sek"));
    QCOMPARE(view.stopSoundCalls, 1);
    QCOMPARE(countdown.ElapsedSeconds(), 0);
    QCOMPARE(countdown.TargetSeconds(), 0);
}

void TestCountdown::actionErrorLeavesCountdownIdle()
{
    FakeView view;
    view.onActions = [] { throw EMCIDeviceError("kaputt"); };
    Countdown countdown(view);
    countdown.BtnStartClick();
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, countdown.TimerTimer());
    verifyState(countdown, view, kIdleAfterStop);
    QCOMPARE(view.display, QString("Der Timer ist abgelaufen!"));
}

void TestCountdown::newStartKeepsExpiryTextUntilFirstTick()
{
    FakeView view;
    view.seconds = "2";
    Countdown countdown(view);
    countdown.BtnStartClick();
    countdown.TimerTimer();
    countdown.TimerTimer();
    QCOMPARE(view.display, QString("Der Timer ist abgelaufen!"));
    countdown.BtnStartClick();
    QCOMPARE(view.display, QString("Der Timer ist abgelaufen!"));
    countdown.TimerTimer();
    QCOMPARE(view.display, QString("0 Std - 0 Min - 1 Sek"));
}

void TestCountdown::productTimerIsPreciseOneSecond()
{
    FakeView view;
    Countdown countdown(view);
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
    QTest::newRow("program ends while running") << "SA" << int(S::Idle);
    QTest::newRow("program ends while paused") << "SPA" << int(S::Idle);
}

void TestCountdown::stateFollowsTheButtons()
{
    QFETCH(QString, presses);
    QFETCH(int, state);
    FakeView view;
    view.seconds = "2";
    Countdown countdown(view);
    for (const QChar press : presses) {
        switch (press.unicode()) {
        case 'S': countdown.BtnStartClick(); break;
        case 'P': countdown.BtnStopClick(); break;
        case 'T': countdown.TimerTimer(); break;
        case 'A': countdown.abandon(); break;
        }
    }
    QCOMPARE(int(countdown.state()), state);
    // The timer ticks exactly while the countdown runs.
    QCOMPARE(countdown.timer().isActive(), countdown.state() == Countdown::State::Running);
}

QTEST_GUILESS_MAIN(TestCountdown)
#include "tst_countdown.moc"

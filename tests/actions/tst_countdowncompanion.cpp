// What goes along with a countdown: first its rules with recording
// stand-ins (the sleep block's reason and release, the warning a minute
// before a restart or power-off, the notice when the system will refuse it,
// the launcher entry's progress), then the whole of it with the real services
// against stand-ins on private buses, as a user's desktop would see it.

#include "PrivateBus.h"
#include "StandInActions.h"

#include "actions/CountdownCompanion.h"
#include "actions/DesktopNotification.h"
#include "actions/LauncherEntry.h"
#include "actions/Shutdown.h"
#include "actions/SleepBlock.h"
#include "countdown/Countdown.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

namespace {

struct Fixture {
    RecordingSleepBlock sleep;
    RecordingLauncher launcher;
    RecordingNotification warning;
    RecordingNotification refusal;
    RecordingShutdown shutdown;
    CountdownCompanion companion{CompanionServices{sleep, launcher, warning, refusal, shutdown}};
};

ExpiryStepSet powerOff()
{
    return {ExpiryStep::PowerOff};
}

// Signals of the launcher entry protocol, as a dock receives them.
class LauncherRecorder : public QObject {
    Q_OBJECT
public:
    // The two lists grow together: the entry at an index belongs to the properties at the same
    // index.
    QList<QVariantMap> updates;
    QStringList entries;
public slots:
    // The connection on the bus names this slot by its signature as text, so a change of the
    // parameters has to be made in the SLOT() there too; the compiler does not notice a mismatch.
    void update(const QString &entry, const QVariantMap &properties)
    {
        entries << entry;
        updates << properties;
    }
};

} // namespace

// Lets the set be a column of a data table. It stands outside the unnamed namespace because the
// macro specialises a Qt template, which has to happen at global scope.
Q_DECLARE_METATYPE(ExpiryStepSet)

class TestCountdownCompanion : public QObject {
    Q_OBJECT
private slots:
    void sleepBlockReason_data();
    void sleepBlockReason();
    void sleepBlockReasonNamesEveryStep();
    void followsTheCountdown();
    void sleepBlockFollowsTheCountdown();
    void warningAMinuteBefore_data();
    void warningAMinuteBefore();
    void warningWithdrawn_data();
    void warningWithdrawn();
    void cancelInTheWarning();
    void warningPromisesOnlyWhatIsAllowed_data();
    void warningPromisesOnlyWhatIsAllowed();
    void refusalAtStart_data();
    void refusalAtStart();
    void launcherProgress();

    void onTheBuses();
};

void TestCountdownCompanion::sleepBlockReason_data()
{
    QTest::addColumn<int>("remaining");
    QTest::addColumn<ExpiryStepSet>("pending");
    QTest::addColumn<QString>("reason");
    // Filled from expirySteps() and not by hand, so a step added later joins the "above all" row
    // by itself.
    ExpiryStepSet all;
    for (ExpiryStep step : expirySteps())
        all.insert(step);
    const ExpiryStepSet restart{ExpiryStep::Restart};
    const ExpiryStepSet sound{ExpiryStep::Sound};
    const ExpiryStepSet message{ExpiryStep::Sound, ExpiryStep::Message};
    // 7140 s are 119 minutes, hence 1 Std 59 Min. With all steps ticked, the reason names the
    // power-off alone.
    QTest::newRow("power-off above all") << 7140 << all << "Der Timer läuft: Herunterfahren in 1 Std 59 Min";
    // 7200 s leave no minutes over, and the zero part is dropped from the text.
    QTest::newRow("restart, whole hours") << 7200 << restart << "Der Timer läuft: Neustart in 2 Std";
    QTest::newRow("message before sound") << 300 << message << "Der Timer läuft: Meldung in 5 Min";
    QTest::newRow("sound, seconds") << 42 << sound << "Der Timer läuft: Signalton in 42 Sek";
    // From a minute on the seconds are dropped, so 61 s read as 1 Min; the 42 s of the row above
    // are still told in seconds.
    QTest::newRow("nothing ticked") << 61 << ExpiryStepSet{} << "Der Timer läuft: Ablauf in 1 Min";
    // A length below zero counts as zero, so the text carries no minus sign.
    QTest::newRow("negative length") << -60 << ExpiryStepSet{} << "Der Timer läuft: Ablauf in 0 Sek";
}

void TestCountdownCompanion::sleepBlockReason()
{
    QFETCH(int, remaining);
    QFETCH(ExpiryStepSet, pending);
    QFETCH(QString, reason);
    QCOMPARE(CountdownCompanion::sleepBlockReason(remaining, pending), reason);
}

void TestCountdownCompanion::sleepBlockReasonNamesEveryStep()
{
    // A step added to the expiry needs its word in the reason: the fallback
    // "Ablauf" is for nothing ticked, and no two steps share a word.
    const QString nothing = CountdownCompanion::sleepBlockReason(60, {});
    QSet<QString> reasons;
    for (ExpiryStep step : expirySteps()) {
        const QString reason = CountdownCompanion::sleepBlockReason(60, {step});
        // The message on failure is the step's name from the enum's meta-object, which shows at
        // once which step lacks its word.
        QVERIFY2(reason != nothing, QMetaEnum::fromType<ExpiryStep>().valueToKey(int(step)));
        reasons << reason;
    }
    // A set drops duplicates, so the sizes agree only if the reasons all differ.
    QCOMPARE(reasons.size(), expirySteps().size());
}

void TestCountdownCompanion::followsTheCountdown()
{
    // The companion hears the countdown itself: no window tells it anything.
    Fixture f;
    StandInControls controls;
    controls.ticked[ExpiryStep::PowerOff] = true;
    Countdown countdown;
    f.companion.follow(countdown, controls);

    countdown.BtnStartClick("0", "2", "0"); // the boxes are read at the start
    // Unticked after the start, the power-off still has to appear in the reason at the resume;
    // only the next start reads the boxes again and gives "Ablauf".
    controls.ticked[ExpiryStep::PowerOff] = false;
    // Leaves 119 s of the 120, which is why the block taken at the resume says 1 Min and the first
    // one 2 Min.
    countdown.TimerTimer();
    countdown.BtnStopClick();               // pause
    countdown.BtnStopClick();               // resume
    countdown.BtnStopClick();               // pause
    countdown.BtnStartClick("0", "0", "2"); // a start while paused is a start, not a resume
    countdown.TimerTimer();
    // The same button stops a countdown that is running, so its arguments have no effect here.
    countdown.BtnStartClick("0", "0", "2"); // stop
    countdown.BtnStartClick("0", "0", "1");
    countdown.TimerTimer(); // the expiry
    countdown.BtnStartClick("0", "0", "1");
    countdown.abandon(); // the program ends
    // A hold is followed by a single release. The start while paused adds no release of its own,
    // since the pause had already let go of the block.
    QCOMPARE(f.sleep.calls,
             (QStringList{"hold:Der Timer läuft: Herunterfahren in 2 Min", "release",
                          "hold:Der Timer läuft: Herunterfahren in 1 Min", "release",
                          "hold:Der Timer läuft: Ablauf in 2 Sek", "release", "hold:Der Timer läuft: Ablauf in 1 Sek",
                          "release", "hold:Der Timer läuft: Ablauf in 1 Sek", "release"}));
    // Progress while counting, paused, the expiry's mark, and nothing after a stop or at the end.
    const QList<LauncherState> expected{{0, true, false, false},
                                        {0, true, true, false},
                                        {0, true, false, false},
                                        {0, true, true, false},
                                        {0, true, false, false},
                                        {0.5, true, false, false},
                                        {},
                                        {0, true, false, false},
                                        {0, false, false, true},
                                        {0, true, false, false},
                                        {}};
    // The size is compared first because at() in the loop must not run past the end of the shorter
    // list. The tick of the two-minute countdown has no entry: 1 of 120 s is still 0 percent.
    QCOMPARE(f.launcher.shown.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(f.launcher.shown.at(i) == expected.at(i), qPrintable(QString::number(i)));
    // Asked once, at the first start, whether the power-off would be allowed.
    QCOMPARE(f.shutdown.questions, QList<quint32>{ShutdownFlags::ForcedPowerOff});
}

void TestCountdownCompanion::sleepBlockFollowsTheCountdown()
{
    Fixture f;
    f.companion.started(7200, powerOff());
    // The argument is the number of seconds counted since the start, not a step to add. After
    // ticked(60) there are 7200 - 60 = 7140 s left, told as 1 Std 59 Min at the resume. The ticks
    // themselves leave the block alone, so no call is recorded for them.
    f.companion.ticked(1);
    f.companion.ticked(60);
    f.companion.paused();
    f.companion.resumed(); // the reason tells what is left now
    f.companion.stopped();
    // Ends once by expiry and once by the end of the program; both have to release the block just
    // as a stop does.
    f.companion.started(3, ExpiryStepSet{});
    f.companion.expired();
    f.companion.started(3, ExpiryStepSet{});
    f.companion.ended();
    QCOMPARE(f.sleep.calls,
             (QStringList{"hold:Der Timer läuft: Herunterfahren in 2 Std", "release",
                          "hold:Der Timer läuft: Herunterfahren in 1 Std 59 Min", "release",
                          "hold:Der Timer läuft: Ablauf in 3 Sek", "release", "hold:Der Timer läuft: Ablauf in 3 Sek",
                          "release"}));
}

void TestCountdownCompanion::warningAMinuteBefore_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("powerOff");
    QTest::addColumn<int>("warnedAtTick"); // 0: never
    QTest::addColumn<QString>("text");
    const QString off = "Der Computer wird in 1 Minute ausgeschaltet.";
    const QString reboot = "Der Computer wird in 1 Minute neu gestartet.";
    // The warning belongs to the tick that leaves 60 s: 62 - 2 here, 61 - 1 in the next row, and
    // 3600 - 60 = 3540 in the one after.
    QTest::newRow("62 s, power-off") << 62 << false << true << 2 << off;
    QTest::newRow("61 s, restart") << 61 << true << false << 1 << reboot;
    QTest::newRow("both: the restart comes first") << 3600 << true << true << 3540 << reboot;
    // The minute before the end is the start itself here, so no tick reaches that point from above
    // and the user, who has only just pressed START, is not warned.
    QTest::newRow("60 s: just started, no warning") << 60 << true << true << 0 << QString();
    QTest::newRow("30 s: no warning") << 30 << false << true << 0 << QString();
    QTest::newRow("nothing to warn of") << 120 << false << false << 0 << QString();
}

void TestCountdownCompanion::warningAMinuteBefore()
{
    QFETCH(int, length);
    QFETCH(bool, restart);
    QFETCH(bool, powerOff);
    QFETCH(int, warnedAtTick);
    QFETCH(QString, text);
    Fixture f;
    ExpiryStepSet pending;
    if (restart)
        pending.insert(ExpiryStep::Restart);
    if (powerOff)
        pending.insert(ExpiryStep::PowerOff);
    f.companion.started(length, pending);
    int warnedAt = 0;
    // Stops one short of the length, because the last second is reported by expired() and not by a
    // tick.
    for (int tick = 1; tick < length; ++tick) {
        f.companion.ticked(tick);
        // Keeps the first tick at which anything was recorded; with 0 for "not yet", a row without
        // a warning compares equal to its 0.
        if (!warnedAt && !f.warning.calls.isEmpty())
            warnedAt = tick;
    }
    QCOMPARE(warnedAt, warnedAtTick);
    if (warnedAtTick) {
        // The recorder writes "show:", the title, "|" and the body, so the closing bar stands for
        // an empty body. Comparing the whole list also proves that the warning is not repeated on
        // the ticks of the last minute.
        QCOMPARE(f.warning.calls, QStringList{"show:" + text + "|"});
        // Actions come in pairs of a key and its label: "cancel" is what a click reports back,
        // "Abbrechen" is what the user reads.
        QCOMPARE(f.warning.actions, (QStringList{"cancel", "Abbrechen"}));
    }
}

void TestCountdownCompanion::warningWithdrawn_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("stop") << "stop";
    QTest::newRow("pause") << "pause";
    QTest::newRow("expiry") << "expiry";
    QTest::newRow("end of the program") << "end";
    QTest::newRow("new start") << "start";
}

void TestCountdownCompanion::warningWithdrawn()
{
    QFETCH(QString, event);
    Fixture f;
    f.companion.started(62, powerOff());
    f.companion.ticked(1);
    f.companion.ticked(2);
    // Makes sure that the warning is up before the event, or the check for its withdrawal would
    // prove nothing.
    QCOMPARE(f.warning.calls.size(), 1);
    if (event == "stop")
        f.companion.stopped();
    else if (event == "pause")
        f.companion.paused();
    else if (event == "expiry")
        f.companion.expired();
    else if (event == "end")
        f.companion.ended();
    else
        f.companion.started(62, powerOff());
    // value() gives an empty string when there is no second call, so a missing withdrawal fails
    // the comparison and does not run past the list's end.
    QCOMPARE(f.warning.calls.value(1), QString("withdraw"));
    // Resumed within the last minute: the warning is back, once.
    if (event == "pause") {
        // There are 60 s left at the pause. Skipping the show and the withdrawal with mid(2),
        // exactly one more show may follow, although both the resume and tick 3 fall within the
        // last minute.
        f.companion.resumed();
        f.companion.ticked(3);
        QCOMPARE(f.warning.calls.mid(2), QStringList{"show:Der Computer wird in 1 Minute ausgeschaltet.|"});
    }
}

void TestCountdownCompanion::warningPromisesOnlyWhatIsAllowed_data()
{
    QTest::addColumn<QString>("canReboot");
    QTest::addColumn<QString>("canPowerOff");
    QTest::addColumn<QString>("warning"); // empty: none
    const QString off = "Der Computer wird in 1 Minute ausgeschaltet.";
    const QString reboot = "Der Computer wird in 1 Minute neu gestartet.";
    QTest::newRow("both allowed: the restart comes first") << "yes"
                                                           << "yes" << reboot;
    QTest::newRow("nobody answered yet") << ""
                                         << "" << reboot;
    // A step that the system does not offer, or that nobody can carry out, is passed over, and the
    // warning names the next one that is left.
    QTest::newRow("restart not offered: the power-off") << "na"
                                                        << "yes" << off;
    QTest::newRow("no login manager for the restart: the power-off") << "unreachable"
                                                                     << "yes" << off;
    // These two answers do not suppress the warning, unlike "na" and "unreachable", so the restart
    // keeps its place before the power-off.
    QTest::newRow("not for this user: still announced, it may be allowed yet") << "no"
                                                                               << "challenge" << reboot;
    QTest::newRow("no login manager: nothing promised") << "unreachable"
                                                        << "unreachable"
                                                        << "";
}

void TestCountdownCompanion::warningPromisesOnlyWhatIsAllowed()
{
    QFETCH(QString, canReboot);
    QFETCH(QString, canPowerOff);
    QFETCH(QString, warning);
    Fixture f;
    if (!canReboot.isEmpty())
        f.shutdown.answers[ShutdownFlags::ForcedRestart] = canReboot;
    if (!canPowerOff.isEmpty())
        f.shutdown.answers[ShutdownFlags::ForcedPowerOff] = canPowerOff;
    f.companion.started(62, {ExpiryStep::Restart, ExpiryStep::PowerOff});
    f.companion.ticked(1);
    f.companion.ticked(2);
    f.companion.paused();
    f.companion.resumed();
    // Drops the withdrawal that the pause causes; only what was announced matters here.
    const QStringList shown = f.warning.calls.filter("show:");
    if (warning.isEmpty()) {
        QCOMPARE(shown, QStringList{});
    } else {
        // Two shows are expected: one at tick 2, with 60 s left, and one after the resume. The
        // second must choose its text by the same answers as the first.
        QCOMPARE(shown, (QStringList{"show:" + warning + "|", "show:" + warning + "|"}));
    }
}

void TestCountdownCompanion::cancelInTheWarning()
{
    Fixture f;
    QSignalSpy cancel(&f.companion, &CountdownCompanion::cancelRequested);
    f.companion.started(62, powerOff());
    // Goes straight to the second tick: the companion is told the count itself, so a skipped tick
    // does not delay the warning.
    f.companion.ticked(2);
    f.warning.click("cancel");
    QCOMPARE(cancel.size(), 1);
    f.companion.stopped();
    // A click that comes after the countdown ended does nothing.
    f.warning.click("cancel");
    f.warning.click("default");
    QCOMPARE(cancel.size(), 1);
}

void TestCountdownCompanion::refusalAtStart_data()
{
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("powerOff");
    QTest::addColumn<QString>("canReboot");
    QTest::addColumn<QString>("canPowerOff");
    QTest::addColumn<QStringList>("notices");
    const QString off = "Der Computer wird nicht ausgeschaltet.|";
    const QString reboot = "Der Computer wird nicht neu gestartet.|";
    QTest::newRow("power-off allowed") << false << true << "yes"
                                       << "yes" << QStringList{};
    QTest::newRow("power-off needs a password")
        << false << true << "yes"
        << "challenge" << QStringList{off + "Das System erlaubt das Ausschalten nicht ohne Passwort."};
    QTest::newRow("power-off not for this user")
        << false << true << "yes"
        << "no" << QStringList{off + "Das System erlaubt das Ausschalten diesem Benutzer nicht."};
    QTest::newRow("power-off not available")
        << false << true << "yes"
        << "na" << QStringList{off + "Das System bietet das Ausschalten nicht an."};
    QTest::newRow("restart needs a password")
        << true << false << "challenge"
        << "yes" << QStringList{reboot + "Das System erlaubt den Neustart nicht ohne Passwort."};
    QTest::newRow("restart not for this user")
        << true << false << "no"
        << "yes" << QStringList{reboot + "Das System erlaubt den Neustart diesem Benutzer nicht."};
    QTest::newRow("restart not available") << true << false << "na"
                                           << "yes" << QStringList{reboot + "Das System bietet den Neustart nicht an."};
    // Two shows are recorded on the same notification: the first when only the restart's answer is
    // in, the second with both reasons, one to a line, under a title that covers both steps.
    QTest::newRow("both refused: one notice that names both")
        << true << true << "na"
        << "challenge"
        << QStringList{reboot + "Das System bietet den Neustart nicht an.",
                       "Der Computer wird weder neu gestartet noch ausgeschaltet.|"
                       "Das System bietet den Neustart nicht an.\n"
                       "Das System erlaubt das Ausschalten nicht ohne Passwort."};
    QTest::newRow("no login manager: restart")
        << true << false << "unreachable"
        << "yes" << QStringList{reboot + "Es ist kein Anmeldedienst erreichbar, der den Neustart ausführen könnte."};
    QTest::newRow("no login manager: power-off")
        << false << true << "yes"
        << "unreachable"
        << QStringList{off + "Es ist kein Anmeldedienst erreichbar, der das Ausschalten ausführen könnte."};
    QTest::newRow("not ticked: not asked") << false << false << "no"
                                           << "no" << QStringList{};
    // Null strings leave both questions unanswered. Silence is not taken for a refusal, so there
    // is no notice.
    QTest::newRow("nobody answers") << true << true << QString() << QString() << QStringList{};
}

void TestCountdownCompanion::refusalAtStart()
{
    QFETCH(bool, restart);
    QFETCH(bool, powerOff);
    QFETCH(QString, canReboot);
    QFETCH(QString, canPowerOff);
    QFETCH(QStringList, notices);
    Fixture f;
    if (!canReboot.isEmpty())
        f.shutdown.answers[ShutdownFlags::ForcedRestart] = canReboot;
    if (!canPowerOff.isEmpty())
        f.shutdown.answers[ShutdownFlags::ForcedPowerOff] = canPowerOff;
    ExpiryStepSet pending;
    if (restart)
        pending.insert(ExpiryStep::Restart);
    if (powerOff)
        pending.insert(ExpiryStep::PowerOff);
    f.companion.started(600, pending);
    QStringList shown;
    // Keeps the titles and bodies only: mid(5) cuts off the five characters of "show:", and other
    // calls are left out.
    for (const QString &call : f.refusal.calls)
        if (call.startsWith("show:"))
            shown << call.mid(5);
    QCOMPARE(shown, notices);
    // Asking is all: nothing is requested at START.
    QVERIFY(f.shutdown.requests.isEmpty());
}

void TestCountdownCompanion::launcherProgress()
{
    Fixture f;
    // With a length of 4, a tick is worth 0.25, which makes the expected values exact.
    f.companion.started(4, ExpiryStepSet{});
    f.companion.ticked(1);
    f.companion.ticked(2);
    f.companion.paused();
    f.companion.resumed();
    f.companion.ticked(3);
    f.companion.windowActivated(); // nothing to clear: nothing sent
    f.companion.expired();
    // The first activation clears the mark of the expiry. The second finds nothing to clear and
    // must send nothing, as must the second of the two stops below, which is why ten states are
    // expected.
    f.companion.windowActivated();
    f.companion.windowActivated();
    f.companion.started(4, ExpiryStepSet{});
    f.companion.stopped();
    f.companion.stopped();
    const QList<LauncherState> expected{
        {0, true, false, false},   {0.25, true, false, false}, {0.5, true, false, false}, {0.5, true, true, false},
        {0.5, true, false, false}, {0.75, true, false, false}, {0, false, false, true},   {0, false, false, false},
        {0, true, false, false},   {0, false, false, false}};
    QCOMPARE(f.launcher.shown.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(f.launcher.shown.at(i) == expected.at(i), qPrintable(QString::number(i)));

    // A long countdown: one signal per whole percent, not per tick.
    Fixture h;
    h.companion.started(7200, ExpiryStepSet{});
    // One percent of 7200 s is 72 ticks, so the value changes at ticks 72, 144 and 216. Together
    // with the start that makes four signals for 216 ticks.
    for (int tick = 1; tick <= 216; ++tick)
        h.companion.ticked(tick);
    QCOMPARE(h.launcher.shown.size(), 4); // 0, 1, 2 and 3 percent
    QCOMPARE(h.launcher.shown.last().progress, 0.03);

    // A new start clears the mark of the last expiry.
    Fixture g;
    g.companion.started(1, ExpiryStepSet{});
    g.companion.expired();
    g.companion.started(1, ExpiryStepSet{});
    QVERIFY(!g.launcher.shown.last().urgent);
    QVERIFY(g.launcher.shown.last().progressVisible);
}

void TestCountdownCompanion::onTheBuses()
{
    if (const QString why = PrivateBus::unavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkdir("session");
    QDir(dir.path()).mkdir("system");
    PrivateBus session(dir.filePath("session"), false, {"--notifications", "--portal"});
    // The session bus carries the notifications and the portal that takes the sleep block. The
    // system bus below carries a login manager that answers "challenge" when asked about the
    // power-off.
    PrivateBus system(dir.filePath("system"), false, {"--login-manager=can-power-off=challenge"});
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QVERIFY2(system.start(&error), qPrintable(error));
    // Checked before any service is made: the real shutdown service is used below, and it must
    // talk to a bus inside the test's folder, not to the machine's own.
    QVERIFY(system.address().startsWith("unix:path=" + dir.path()));
    // Set before the services exist, since a connection takes its address from the environment
    // when it is opened.
    qputenv("DBUS_SESSION_BUS_ADDRESS", session.address().toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", system.address().toUtf8());
    QGuiApplication::setDesktopFileName("org.example.LumboTimer");

    // Lives outside the block below, so the updates can still be examined after the companion and
    // its services are gone.
    LauncherRecorder recorder;
    // A connection of its own, so the signals are received over the bus as by another program. The
    // empty service and path accept them from whichever sender and object they come.
    QDBusConnection dock = QDBusConnection::connectToBus(session.address(), "dock");
    QVERIFY(dock.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", &recorder,
                         SLOT(update(QString, QVariantMap))));

    {
        // The services are declared before the companion that uses them, so they are destroyed
        // after it.
        const auto shutdown = makeComputerShutdown();
        const auto sleepBlock = makeSleepBlock();
        const auto launcher = makeLauncherEntry();
        const auto warning = makeDesktopNotification();
        const auto refusal = makeDesktopNotification();
        CountdownCompanion companion(CompanionServices{*sleepBlock, *launcher, *warning, *refusal, *shutdown});
        // What the window does with "Abbrechen" while running.
        bool running = true;
        // Passing the companion as the context ends the connection with it, so the lambda cannot
        // run on a destroyed companion.
        connect(&companion, &CountdownCompanion::cancelRequested, &companion, [&] {
            running = false;
            companion.stopped();
        });

        // START of 62 s with power-off: the system wants a password, and says so at once.
        companion.started(62, powerOff());
        // Waits for the answer and not only for the call. The check for an empty list comes first,
        // because last() needs an entry.
        QTRY_VERIFY(!session.notificationCalls().isEmpty()
                    && session.notificationCalls().last().value("method") == "Notify answered");
        // The log also holds answers and withdrawals, so the notifications shown are picked out by
        // method. The log is read afresh on each call, which lets the waiting checks below see new
        // entries.
        auto notifies = [&] {
            QList<QJsonObject> found;
            for (const QJsonObject &call : session.notificationCalls())
                if (call.value("method") == "Notify")
                    found << call;
            return found;
        };
        QCOMPARE(notifies().size(), 1);
        QCOMPARE(notifies().at(0).value("summary").toString(), QString("Der Computer wird nicht ausgeschaltet."));
        QCOMPARE(notifies().at(0).value("body").toString(),
                 QString("Das System erlaubt das Ausschalten nicht ohne Passwort."));
        QTRY_COMPARE(session.portalCalls().size(), 1);
        // Takes the text from the third tab-separated field on, which holds the reason. 62 s are
        // told as 1 Min.
        QCOMPARE(session.portalCalls().at(0).section('\t', 2), QString("Der Timer läuft: Herunterfahren in 1 Min"));

        // Two ticks: 60 s left, the warning with "Abbrechen".
        companion.ticked(1);
        QVERIFY(notifies().size() == 1);
        companion.ticked(2);
        QTRY_COMPARE(notifies().size(), 2);
        const QJsonObject warned = notifies().at(1);
        QCOMPARE(warned.value("summary").toString(), QString("Der Computer wird in 1 Minute ausgeschaltet."));
        QCOMPARE(warned.value("actions").toArray(), (QJsonArray{"cancel", "Abbrechen"}));
        // The answer to Notify carries the id by which a click and a withdrawal name the
        // notification, so the click below waits until it has been given.
        QTRY_VERIFY(session.notificationCalls().last().value("method") == "Notify answered");

        // The user clicks "Abbrechen": the countdown stops, the block ends, the warning goes.
        QVERIFY(session.invokeNotificationAction(quint32(warned.value("id").toInt()), "cancel"));
        QTRY_VERIFY(!running);
        // value(1) is an empty string until the second call is recorded, so the check can be
        // repeated safely while waiting.
        QTRY_COMPARE(session.portalCalls().value(1), QString("Closed 1"));
        // Compares the id as well, so that closing the earlier notice about the refusal does not
        // count as withdrawing the warning.
        auto withdrawn = [&] {
            for (const QJsonObject &call : session.notificationCalls())
                if (call.value("method") == "CloseNotification" && call.value("id") == warned.value("id"))
                    return true;
            return false;
        };
        QTRY_VERIFY(withdrawn());
        // Asked, never told: nothing of a power-off reached the login manager.
        QCOMPARE(system.loginManagerCalls(), QStringList{"CanPowerOff"});

        // A short countdown to its end: the launcher entry is marked, until the window is looked at.
        companion.started(3, ExpiryStepSet{});
        companion.ticked(1);
        companion.ticked(2);
        companion.expired();
        companion.windowActivated();
        // Nine signals: three for the start and two ticks of the 62 s, one for the stop, three for
        // the short countdown, one for the expiry and one for the activated window. Waiting for
        // them here also lets the event loop deliver them before the lists are read.
        QTRY_COMPARE(recorder.updates.size(), 9);
    }

    // Docks know the program by its desktop entry.
    QCOMPARE(recorder.entries.first(), QString("application://org.example.LumboTimer.desktop"));
    QVERIFY(std::all_of(recorder.entries.begin(), recorder.entries.end(),
                        [&](const QString &entry) { return entry == recorder.entries.first(); }));
    // progress, progress-visible, urgent of each signal, in order
    QStringList seen;
    // Turns each update into one line of text, so a failure shows the differing values. The two
    // flags print as 1 or 0.
    for (const QVariantMap &update : recorder.updates)
        seen << QStringLiteral("%1 %2 %3")
                    .arg(update.value("progress").toDouble(), 0, 'f', 3)
                    .arg(update.value("progress-visible").toBool())
                    .arg(update.value("urgent").toBool());
    // Percents are rounded down: 1 of 62 s is 1.6 percent and gives 0.010, 2 of 62 give 0.030, and
    // 2 of 3 give 0.660, not 0.670.
    QCOMPARE(seen,
             (QStringList{"0.000 1 0", "0.010 1 0", "0.030 1 0", // rising each tick, in whole percents
                          "0.000 0 0",                           // cleared at the stop
                          "0.000 1 0", "0.330 1 0", "0.660 1 0", // the short one
                          "0.000 0 1",                           // urgent at the expiry
                          "0.000 0 0"}));                        // looked at
    // The two buses end with this function, so their addresses must not stay behind in the
    // environment.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

QTEST_MAIN(TestCountdownCompanion)
#include "tst_countdowncompanion.moc"

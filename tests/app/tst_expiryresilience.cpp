// The expiry through the real main window when the world is slow or odd: a
// sound file whose first read takes seconds (this test runs with
// SlowFirstRead preloaded, which holds up the first read of each file named
// "slow-*"), a system bus that takes the connection and never answers, and
// what a started program finds in its environment.

#include "ArgumentRecorder.h"
#include "EndToEndServices.h"
#include "ListeningSocket.h"
#include "RealMainWindow.h"
#include "SinkCapture.h"
#include "TemporaryOptionsFile.h"
#include "TestServices.h"
#include "TestSounds.h"

#include "actions/CountdownCompanion.h"
#include "actions/DesktopNotification.h"
#include "actions/LauncherEntry.h"
#include "actions/SleepBlock.h"
#include "ui/ExceptionReport.h"
#include "app/Startup.h"
#include "settings/UTypen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = SinkCapture::Clock;

namespace {

constexpr int SlowReadMs = 5000; // as the test's environment sets LUMBO_SLOW_READ_MS

double msSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

class TestExpiryResilience : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void slowSoundFileHoldsUpNoLaterStep();
    void slowSoundFileThatFailsIsReportedOnceAndUndoesNothing();
    void hungSystemBusKeepsTheWindowAnswering();
    void startNeverWaitsForABus();
    void startedProgramsGetTheUsersEnvironment();
    void startCuesTheSoundAndStopLetsGoOfIt();
    void goneSoundFilePlaysTheGongAndSaysSo();
    void noAudioOutputGivesTheSoundErrorBox();

private:
    // Ticks every action, for a countdown that expires at the first tick.
    void tickEverything(TFrmMain &w, const QString &soundFile);
    // Presses START and returns when the display says the time is up.
    Clock::time_point startAndExpire(TFrmMain &w);

    EndToEndServices m_services;
    TemporaryOptionsFile m_options;
    QStringList m_reports;
};

void TestExpiryResilience::initTestCase()
{
    requireTestServices(TestService::AudioSink, TestService::PrivateBus);
    QVERIFY2(qEnvironmentVariable("LD_PRELOAD").contains(u"SlowFirstRead")
                 || qEnvironmentVariable("LD_PRELOAD").contains(u"slow-first-read"),
             "run by ctest, with the slow-read library preloaded");
    QString error;
    QVERIFY2(m_services.start(&error), qPrintable(error));
}

void TestExpiryResilience::init()
{
    m_services.useAsSystemBus();
    m_reports.clear();
    setExceptionReporter([this](const QString &text) { m_reports << text; });
}

void TestExpiryResilience::cleanup()
{
    setExceptionReporter({});
    m_services.clearRecords();
}

void TestExpiryResilience::tickEverything(TFrmMain &w, const QString &soundFile)
{
    w.EdStunden->setText("0");
    w.EdMinuten->setText("0");
    w.EdSekunden->setText("0");
    w.ChkSoundAbspielen->setChecked(true);
    w.EdSoundAbspielen->setText(soundFile);
    w.ChkNeustarten->setChecked(true);
    w.ChkHerunterfahren->setChecked(true);
    w.ChkProgrammStarten->setChecked(true);
    w.EdProgramm->setText(m_services.recorder());
    w.EdParameter->setText(R"(eins "zwei drei")");
    w.ChkTextAusgeben->setChecked(true);
    w.EdText->setText("Zeit ist um");
}

Clock::time_point TestExpiryResilience::startAndExpire(TFrmMain &w)
{
    // The display changes before the actions run; a timer looks at it also
    // while the expiry waits or shows its message.
    Clock::time_point expired;
    QTimer look;
    look.setInterval(5);
    connect(&look, &QTimer::timeout, this, [&] {
        if (expired == Clock::time_point() && w.LaZeit->text() == u"Der Timer ist abgelaufen!")
            expired = Clock::now();
    });
    look.start();
    w.LaZeit->clear(); // what an earlier expiry left there
    // The user presses START in the window, which that makes the active one.
    // (Without a window manager nothing gives it back after a closed box.)
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w, 5000))
        qWarning("the window did not become active");
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return expired != Clock::time_point(); }, 5000))
        qWarning("the countdown did not expire");
    return expired == Clock::time_point() ? Clock::now() : expired;
}

void TestExpiryResilience::slowSoundFileHoldsUpNoLaterStep()
{
    const QString slowTone = m_services.path("slow-ton.wav");
    QVERIFY(TestSounds::writeToneWav(slowTone, 440.0, 1.0));
    SinkCapture sink;
    QString error;
    QVERIFY2(sink.start(&error), qPrintable(error));

    RealMainWindow real;
    TFrmMain &w = real.window;
    w.show();
    tickEverything(w, slowTone);
    MessageBoxWatcher boxes;
    AnswerWatch answers;
    const Clock::time_point expired = startAndExpire(w);

    // Every later step happens while the sound is still loading...
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList({"Informationen: Zeit ist um"}), 4000);
    QVERIFY2(msSince(expired, boxes.seenAt[0]) < 3000,
             qPrintable(QStringLiteral("message after %1 ms").arg(msSince(expired, boxes.seenAt[0]))));
    QTRY_COMPARE_WITH_TIMEOUT(m_services.bus().loginManagerCalls(), QStringList({"Reboot false", "PowerOff false"}),
                              3000);
    QTRY_COMPARE_WITH_TIMEOUT(m_services.recordedArguments(), QStringList({"eins", "zwei drei"}), 3000);
    const Clock::time_point stepsDone = Clock::now();

    // ...and the sound is heard once it has loaded, whole. START began to
    // load it, a second before the expiry.
    QTRY_VERIFY_WITH_TIMEOUT(sink.heard(expired).audible, SlowReadMs + 4000);
    QTest::qWait(1400);
    const SinkCapture::Heard heard = sink.heard(expired);
    const double startedAfterMs = msSince(expired, heard.firstAudible);
    QVERIFY2(heard.firstAudible > stepsDone,
             qPrintable(QStringLiteral("heard %1 ms after the expiry, the steps were done after %2 ms")
                            .arg(startedAfterMs)
                            .arg(msSince(expired, stepsDone))));
    QVERIFY2(startedAfterMs > SlowReadMs - 1000 - 500, qPrintable(QString::number(startedAfterMs)));
    QVERIFY2(heard.audibleSeconds > 0.8 && heard.audibleSeconds < 1.3,
             qPrintable(QString::number(heard.audibleSeconds)));
    QVERIFY2(qAbs(heard.frequencyHz - 440.0) < 15.0, qPrintable(QString::number(heard.frequencyHz)));
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(" | ")));
    // The window answered throughout (timers ran; the bounded wait lets them).
    QVERIFY2(answers.longestGapMs() < 1000, qPrintable(QString::number(answers.longestGapMs())));
    QCOMPARE(w.BtnStart->text(), QString("Start"));
}

void TestExpiryResilience::slowSoundFileThatFailsIsReportedOnceAndUndoesNothing()
{
    const QByteArray notASound = "Dies ist keine Sounddatei.\n";
    const QString quick = m_services.path("kaputt.wav");
    const QString slow = m_services.path("slow-kaputt.wav");
    QVERIFY(TestSounds::writeFile(quick, notASound));
    QVERIFY(TestSounds::writeFile(slow, notASound));

    RealMainWindow real;
    // What the same file gives when it fails at once: the text to expect.
    QString immediate;
    try {
        real.sound.PlaySound(quick);
        QFAIL("no error for a file that cannot be played");
    } catch (const EMCIDeviceError &e) {
        immediate = e.message();
    }

    TFrmMain &w = real.window;
    w.show();
    tickEverything(w, slow);
    MessageBoxWatcher boxes;
    startAndExpire(w);

    // The message is the last step: all have run, before the failure is known.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList({"Informationen: Zeit ist um"}), 4000);
    QVERIFY(m_reports.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_services.bus().loginManagerCalls(), QStringList({"Reboot false", "PowerOff false"}),
                              3000);
    QTRY_COMPARE_WITH_TIMEOUT(m_services.recordedArguments(), QStringList({"eins", "zwei drei"}), 3000);

    QTRY_VERIFY_WITH_TIMEOUT(!m_reports.isEmpty(), SlowReadMs + 4000);
    QTest::qWait(1500); // time for a second report, which must not come
    QCOMPARE(m_reports, QStringList{exceptionReportText(QString(immediate).replace(quick, slow))});
    // Nothing was undone: the requests stand, the program ran once.
    QCOMPARE(m_services.bus().loginManagerCalls(), QStringList({"Reboot false", "PowerOff false"}));
    QCOMPARE(m_services.recordedArguments(), QStringList({"eins", "zwei drei"}));
}

void TestExpiryResilience::hungSystemBusKeepsTheWindowAnswering()
{
    const QString socketPath = m_services.path("hung-bus");
    ListeningSocket hungBus(socketPath); // a hung bus daemon
    QVERIFY(hungBus.isListening());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(socketPath));

    RealMainWindow real;
    TFrmMain &w = real.window;
    w.show();
    tickEverything(w, QString()); // no sound
    w.ChkSoundAbspielen->setChecked(false);
    MessageBoxWatcher boxes;
    AnswerWatch answers;
    const Clock::time_point expired = startAndExpire(w);

    // Restart and power-off are given up on silently; the program and the
    // message follow, and the window never stood still for long.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList({"Informationen: Zeit ist um"}), 5000);
    QVERIFY2(msSince(expired, boxes.seenAt[0]) < 2500,
             qPrintable(QStringLiteral("message after %1 ms").arg(msSince(expired, boxes.seenAt[0]))));
    QVERIFY2(answers.longestGapMs() < 2500, qPrintable(QString::number(answers.longestGapMs())));
    QTRY_COMPARE_WITH_TIMEOUT(m_services.recordedArguments(), QStringList({"eins", "zwei drei"}), 3000);
    QVERIFY(m_reports.isEmpty());
    QVERIFY(m_services.bus().loginManagerCalls().isEmpty());

    // A second expiry on the still hung bus waits no more.
    QFile::remove(m_services.recordPath());
    boxes.texts.clear();
    boxes.seenAt.clear();
    const Clock::time_point second = startAndExpire(w);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList({"Informationen: Zeit ist um"}), 5000);
    QVERIFY2(msSince(second, boxes.seenAt[0]) < 1000,
             qPrintable(QStringLiteral("message after %1 ms").arg(msSince(second, boxes.seenAt[0]))));
    QTRY_COMPARE_WITH_TIMEOUT(m_services.recordedArguments(), QStringList({"eins", "zwei drei"}), 3000);
}

void TestExpiryResilience::startNeverWaitsForABus()
{
    // Both buses take the connection and never answer. START asks the system
    // bus whether a restart and a power-off would be allowed and holds a sleep
    // block; the launcher's progress and the notices go to the session bus.
    // None of it may hold up the window or the countdown.
    ListeningSocket hungSystemBus(m_services.path("hung-system-bus"));
    ListeningSocket hungSessionBus(m_services.path("hung-session-bus"));
    QVERIFY(hungSystemBus.isListening() && hungSessionBus.isListening());
    const QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const auto restoreSession = qScopeGuard([&] { qputenv("DBUS_SESSION_BUS_ADDRESS", session); });
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_services.path("hung-system-bus")));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_services.path("hung-session-bus")));

    const auto sleepBlock = makeSleepBlock();
    const auto launcher = makeLauncherEntry();
    const auto warning = makeDesktopNotification();
    const auto refusal = makeDesktopNotification();
    const auto shutdown = makeComputerShutdown();
    CountdownCompanion companion(CompanionServices{*sleepBlock, *launcher, *warning, *refusal, *shutdown});
    RealMainWindow real;
    TFrmMain &w = real.window;
    w.setCompanion(companion);
    w.show();
    tickEverything(w, QString());
    w.ChkSoundAbspielen->setChecked(false);
    w.ChkProgrammStarten->setChecked(false);
    w.ChkTextAusgeben->setChecked(false);
    w.EdSekunden->setText("3");

    AnswerWatch answers;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    const qint64 startTookMs = sinceStart.elapsed();
    // A bus that is waited for costs its whole 2-s budget; under the
    // sanitizers and a busy machine a start still takes far less than 1 s.
    QVERIFY2(startTookMs < 1000, qPrintable(QStringLiteral("START took %1 ms").arg(startTookMs)));
    QVERIFY(w.countdown().isRunning());
    // The first tick a second after START, and the expiry on time.
    QTRY_COMPARE_WITH_TIMEOUT(w.LaZeit->text(), QString("0 Std - 0 Min - 1 Sek"), 5000);
    const qint64 firstTickMs = sinceStart.elapsed();
    QVERIFY2(firstTickMs >= 1000 && firstTickMs < 1900, qPrintable(QString::number(firstTickMs)));
    QTRY_COMPARE_WITH_TIMEOUT(w.LaZeit->text(), QString("Der Timer ist abgelaufen!"), 5000);
    const qint64 expiredMs = sinceStart.elapsed();
    QVERIFY2(expiredMs >= 3000 && expiredMs < 3900, qPrintable(QString::number(expiredMs)));
    QVERIFY2(answers.longestGapMs() < 1000,
             qPrintable(QStringLiteral("the window stood still for %1 ms").arg(answers.longestGapMs())));
    QVERIFY(m_reports.isEmpty());
}

void TestExpiryResilience::startedProgramsGetTheUsersEnvironment()
{
    const QString tone = m_services.path("ton.wav");
    QVERIFY(TestSounds::writeToneWav(tone, 440.0, 0.3));
    RealMainWindow real;
    TFrmMain &w = real.window;
    w.show();
    tickEverything(w, tone);
    w.ChkNeustarten->setChecked(false);
    w.ChkHerunterfahren->setChecked(false);
    w.ChkTextAusgeben->setChecked(false);
    startAndExpire(w);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_services.recordPath()), 5000);
    QVERIFY(QFile::exists(ArgumentRecorder::environmentPath(m_services.recordPath())));
    QVERIFY(real.sound.isLoaded()); // the sound's backend was chosen before the program started

    QFile file(ArgumentRecorder::environmentPath(m_services.recordPath()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList seen = QString::fromLocal8Bit(file.readAll()).split(QChar(0), Qt::SkipEmptyParts);
    // What the shell of the recorder adds by itself.
    seen.removeIf([](const QString &entry) {
        return entry.startsWith(u"PWD=") || entry.startsWith(u"SHLVL=") || entry.startsWith(u"_=")
            || entry.startsWith(u"OLDPWD=");
    });
    QStringList expected = QProcess::systemEnvironment();
    expected.removeIf([](const QString &entry) {
        return entry.startsWith(u"PWD=") || entry.startsWith(u"SHLVL=") || entry.startsWith(u"_=")
            || entry.startsWith(u"OLDPWD=");
    });
    seen.sort();
    expected.sort();
    QCOMPARE(seen, expected);
    QVERIFY(expected.contains("LUMBO_USERS_OWN=unverändert"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"));
}

// START opens the sound file and cues it, so that the expiry only lets it go;
// nothing is heard before the expiry, and Stop lets go of the file.
void TestExpiryResilience::startCuesTheSoundAndStopLetsGoOfIt()
{
    // Slow to read, so that it stays open long enough to be seen.
    const QString tone = m_services.path("slow-bereit.wav");
    QVERIFY(TestSounds::writeToneWav(tone, 440.0, 0.3));
    // Whether this process holds the file open.
    const auto isOpen = [&] {
        const QString target = QFileInfo(tone).canonicalFilePath();
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
                return true;
        }
        return false;
    };

    RealMainWindow real;
    TFrmMain &w = real.window;
    w.show();
    tickEverything(w, tone);
    for (QCheckBox *box : {w.ChkNeustarten, w.ChkHerunterfahren, w.ChkProgrammStarten, w.ChkTextAusgeben})
        box->setChecked(false);
    w.EdMinuten->setText("1");
    QVERIFY(!real.sound.isLoaded()); // nothing before START
    SinkCapture sink;
    QString error;
    QVERIFY2(sink.start(&error), qPrintable(error));
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isOpen(), 3000);
    QTest::qWait(SlowReadMs + 1000);
    QVERIFY2(!sink.heard().audible, "something was heard before the expiry");
    QTest::mouseClick(w.BtnStart, Qt::LeftButton); // Stop
    QCOMPARE(w.BtnStart->text(), QString("Start"));
    QTRY_VERIFY2_WITH_TIMEOUT(!isOpen(), "Stop left the sound file open", 2000);
    QVERIFY(m_reports.isEmpty());
}

// The program's folder was moved: the sound file named in the options is
// gone. The program's own gong sounds, the notification says why, and the
// options keep what the user chose.
void TestExpiryResilience::goneSoundFilePlaysTheGongAndSaysSo()
{
    const QString gone = m_services.path("alter-ordner/gong.wav");
    RealMainWindow real;
    real.sound.setReplacementSound(QStringLiteral(LUMBO_GONG_WAV));
    TFrmMain &w = real.window;
    w.show();
    tickEverything(w, gone);
    for (QCheckBox *box : {w.ChkNeustarten, w.ChkHerunterfahren, w.ChkProgrammStarten})
        box->setChecked(false);
    MessageBoxWatcher boxes;
    SinkCapture sink;
    QString error;
    QVERIFY2(sink.start(&error), qPrintable(error));
    const Clock::time_point expired = startAndExpire(w);
    QTRY_VERIFY_WITH_TIMEOUT(sink.heard(expired).audible, 3000);
    w.StopSound();

    QVERIFY(real.standIns.notification.calls.contains(
        QStringLiteral("show:Der Timer ist abgelaufen!|Zeit ist um\nDie Sounddatei \"%1\" wurde nicht gefunden; es "
                       "klingt der Gong.")
            .arg(gone)));
    QTRY_COMPARE(boxes.texts, QStringList{"Informationen: Zeit ist um"});
    QVERIFY(m_reports.isEmpty());
    QCOMPARE(w.EdSoundAbspielen->text(), gone);
    QFile options(OptionsFileName);
    QVERIFY(options.open(QIODevice::ReadOnly));
    QVERIFY(options.readAll().contains("SoundFile=" + QFile::encodeName(gone)));
}

// No sound server to reach: the alarm cannot be heard, and the user is told
// so at the expiry, in our own words, as for any sound that cannot be played
// (which ends the expiry's steps there).
void TestExpiryResilience::noAudioOutputGivesTheSoundErrorBox()
{
    const QString tone = m_services.path("ton.wav");
    QVERIFY(TestSounds::writeToneWav(tone, 440.0, 0.5));
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_services.path("kein-soundserver")));
    auto restore = qScopeGuard([&] { qputenv("PULSE_SERVER", server); });
    RealMainWindow real;
    TFrmMain &w = real.window;
    w.show();
    tickEverything(w, tone);
    w.ChkNeustarten->setChecked(false);
    w.ChkHerunterfahren->setChecked(false);
    MessageBoxWatcher boxes;
    startAndExpire(w);

    QTRY_COMPARE_WITH_TIMEOUT(
        m_reports,
        QStringList{exceptionReportText(
            QStringLiteral("Die Sounddatei \"%1\" kann nicht abgespielt werden: Es ist kein Audioausgabegerät "
                           "erreichbar (versucht: ein Soundserver, dann die Soundkarte über ALSA)")
                .arg(tone))},
        5000);
    QCOMPARE(w.LaZeit->text(), QStringLiteral("Der Timer ist abgelaufen!"));
    QVERIFY(real.standIns.notification.calls.contains(QStringLiteral("show:Der Timer ist abgelaufen!|Zeit ist um")));
    QTest::qWait(500);
    QCOMPARE(m_services.recordedArguments(), QStringList());
    QCOMPARE(boxes.texts, QStringList());
}

int main(int argc, char **argv)
{
    // The user's environment as the program finds it...
    qunsetenv("QT_MEDIA_BACKEND");
    qunsetenv("QT_XCB_NO_MITSHM");
    qputenv("LUMBO_USERS_OWN", "unverändert");
    // ...and the program's start-up, as main() and runLumboTimer() do it.
    prepareDisplayConnection();
    QApplication app(argc, argv);
    forgetDisplayConnectionSettings();
    TestExpiryResilience test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_expiryresilience.moc"

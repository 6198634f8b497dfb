// The sound output against a real PulseAudio daemon: what is played is read
// back from the daemon's pipe sink, so "it played" means it was heard.

#include "ListeningSocket.h"
#include "SinkCapture.h"
#include "TestServices.h"
#include "TestSounds.h"

#include "actions/SoundPlayer_linux.h"
#include "core/Exceptions.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = SinkCapture::Clock;

namespace {

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void waitFor(Clock::duration d)
{
    QTest::qWait(int(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()));
}

// Runs one of the sound server's own commands (pactl, pacmd), in its plain English.
bool runPulseCommand(const QString &command, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(command, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(command), qPrintable(arguments.join(u' ')),
                 process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

bool isPipeWire()
{
    return qEnvironmentVariable("LUMBO_TEST_SOUND_SERVER") == u"pipewire";
}

// This process's connections to the sound server, by what names them to the
// server's own tools: PulseAudio's client index, PipeWire's object id.
QStringList ourServerClients()
{
    QString listing;
    if (!runPulseCommand(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("clients")}, &listing))
        return {QStringLiteral("pactl failed")};
    const QString ownProcess = QStringLiteral("application.process.id = \"%1\"")
                                   .arg(QCoreApplication::applicationPid());
    const QString ours = QStringLiteral("application.name = \"Lumbo Timer\"");
    QStringList found;
    QString client;
    bool own = false;
    bool named = false;
    const auto take = [&] {
        if (own && named)
            found << client;
    };
    for (const QString &line : listing.split(u'\n')) {
        const QString entry = line.trimmed();
        if (entry.startsWith(u"Client #")) {
            take();
            client = isPipeWire() ? QString() : entry.mid(8);
            own = named = false;
        } else if (isPipeWire() && entry.startsWith(u"object.id = ")) {
            client = entry.section(u'"', 1, 1);
        } else if (entry == ownProcess) {
            own = true;
        } else if (entry == ours) {
            named = true;
        }
    }
    take();
    return found;
}

// Throws connections out of the server, as a restart of the server or its
// policy would: PulseAudio through its command interface, PipeWire through pw-cli.
class ServerClientEjector {
public:
    ServerClientEjector()
    {
        if (!isPipeWire())
            runPulseCommand(QStringLiteral("pactl"),
                            {QStringLiteral("load-module"), QStringLiteral("module-cli-protocol-unix")}, &m_module);
    }
    ~ServerClientEjector()
    {
        if (!m_module.isEmpty())
            runPulseCommand(QStringLiteral("pactl"), {QStringLiteral("unload-module"), m_module.trimmed()});
    }
    bool throwOut(const QString &client) const
    {
        return isPipeWire() ? runPulseCommand(QStringLiteral("pw-cli"), {QStringLiteral("destroy"), client})
                            : runPulseCommand(QStringLiteral("pacmd"), {QStringLiteral("kill-client"), client});
    }

private:
    QString m_module;
};

} // namespace

class TestSoundOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void skipsWhatIsNotARegularFile_data();
    void skipsWhatIsNotARegularFile();

    void playsSoFarAsTheSinkHearsIt_data();
    void playsSoFarAsTheSinkHearsIt();
    void playsTheShippedGong();

    void refusesWhatItCannotPlay_data();
    void refusesWhatItCannotPlay();
    void slowFilePlaysOnceLoaded();
    void slowFileStoppedWhileLoadingStaysSilent();
    void slowFileThatFailsIsReportedOnce();

    void cuedSoundIsOnTheTickAndWholeUnderLoad_data();
    void cuedSoundIsOnTheTickAndWholeUnderLoad();
    void followsTheDefaultOutputChangedAfterStart();
    void wakesASuspendedOutput();
    void serverLostWhilePlayingIsReported();
    void serverThatNeverAnswersIsNoOutputWithinTheBound();
    void withoutASoundServer_data();
    void withoutASoundServer();

    void preparedFilePlaysAsItIsWhenDue_data();
    void preparedFilePlaysAsItIsWhenDue();
    void soundServerLostSinceStartIsReachedAnew();

    void stops_data();
    void stops();
    void stopIsHarmlessInEveryState();
    void aDayOfExpiriesLeavesNothingOpen();

    void secondSoundReplacesTheFirst_data();
    void secondSoundReplacesTheFirst();
    void skippedNameLeavesThePlayingSoundAlone();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString tone(double frequencyHz, double lengthSeconds);

    QTemporaryDir m_dir;
};

void TestSoundOutput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(TestSounds::writeFile(path(QStringLiteral("text.wav")), "This is a plain text file, not a sound.\n"));
}

QString TestSoundOutput::tone(double frequencyHz, double lengthSeconds)
{
    const QString name = path(QStringLiteral("tone-%1-%2.wav").arg(frequencyHz).arg(lengthSeconds));
    if (!QFile::exists(name) && !TestSounds::writeToneWav(name, frequencyHz, lengthSeconds))
        return QString();
    return name;
}

// ---- names that are never handed to the player ------------------------------

void TestSoundOutput::skipsWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("name");
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.wav")));
    QVERIFY(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.wav"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero.wav"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), path(QStringLiteral("urandom.mp3"))));
    QVERIFY(QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("dangling.wav"))));

    QTest::newRow("empty name") << QString();
    QTest::newRow("missing file") << path(QStringLiteral("missing.wav"));
    QTest::newRow("folder") << path(QStringLiteral("folder.wav"));
    // A FIFO or a device would make the open block or read forever.
    QTest::newRow("FIFO") << path(QStringLiteral("fifo.wav"));
    QTest::newRow("link to /dev/zero") << path(QStringLiteral("zero.wav"));
    QTest::newRow("link to /dev/urandom") << path(QStringLiteral("urandom.mp3"));
    QTest::newRow("dangling link") << path(QStringLiteral("dangling.wav"));
}

void TestSoundOutput::skipsWhatIsNotARegularFile()
{
    QFETCH(QString, name);
    StreamedSoundPlayer sound;
    QVERIFY_THROWS_NO_EXCEPTION(sound.PlaySound(name));
    // Nothing was opened.
    QVERIFY(!sound.hasStream());
}

// ---- real playback ----------------------------------------------------------

void TestSoundOutput::playsSoFarAsTheSinkHearsIt_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<double>("frequencyHz");
    QTest::addColumn<double>("lengthSeconds");

    QTest::newRow("WAV 440 Hz") << QStringLiteral("a.wav") << 440.0 << 1.0;
    QTest::newRow("MP3 660 Hz") << QStringLiteral("b.mp3") << 660.0 << 1.0;
    QTest::newRow("WMA 330 Hz") << QStringLiteral("c.wma") << 330.0 << 1.0;
    QTest::newRow("Ogg Vorbis 550 Hz") << QStringLiteral("d.ogg") << 550.0 << 1.0;
    // Longer than the queue between the decoder and the output.
    QTest::newRow("WAV 5 s") << QStringLiteral("e.wav") << 440.0 << 5.0;
}

void TestSoundOutput::playsSoFarAsTheSinkHearsIt()
{
    requireTestServices(TestService::AudioSink);
    QFETCH(QString, fileName);
    QFETCH(double, frequencyHz);
    QFETCH(double, lengthSeconds);

    const QString file = path(fileName);
    if (file.endsWith(u".wav")) {
        QVERIFY(TestSounds::writeToneWav(file, frequencyHz, lengthSeconds));
    } else {
        const QString error = TestSounds::encodeTone(file, frequencyHz, lengthSeconds);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    SinkCapture sink;
    QString error;
    QVERIFY2(sink.start(&error), qPrintable(error));
    StreamedSoundPlayer sound;
    QVERIFY(!sound.hasStream()); // made on the first sound, not before

    sound.PlaySound(file);
    const auto returned = Clock::now();
    QVERIFY(sound.hasStream());
    waitFor(std::chrono::milliseconds(int(lengthSeconds * 1000)) + 800ms);

    const SinkCapture::Heard heard = sink.heard();
    QVERIFY2(heard.audible, "nothing reached the sink");
    // PlaySound returns while the sound is still playing.
    QVERIFY(returned < heard.lastAudible);
    QVERIFY2(qAbs(heard.audibleSeconds - lengthSeconds) < 0.25,
             qPrintable(QStringLiteral("heard for %1 s").arg(heard.audibleSeconds)));
    // 5 %: lossy codecs and a busy machine blur the count a little, while a
    // wrong sample rate (44.1 against 48 kHz) would be 9 % off.
    QVERIFY2(qAbs(heard.frequencyHz - frequencyHz) < frequencyHz * 0.05,
             qPrintable(QStringLiteral("heard %1 Hz").arg(heard.frequencyHz)));
}

void TestSoundOutput::playsTheShippedGong()
{
    requireTestServices(TestService::AudioSink);
    const QString gong = QStringLiteral(LUMBO_GONG_WAV);
    QVERIFY2(QFileInfo(gong).isFile(), qPrintable(gong));

    SinkCapture sink;
    QVERIFY(sink.start());
    StreamedSoundPlayer sound;
    sound.PlaySound(gong);
    waitFor(4000ms);
    const SinkCapture::Heard heard = sink.heard();
    QVERIFY(heard.audible);
    QVERIFY2(heard.audibleSeconds > 1.5, qPrintable(QString::number(heard.audibleSeconds)));
    QVERIFY(heard.peak > 0.3);
}

// ---- files that exist but cannot be played ----------------------------------

void TestSoundOutput::refusesWhatItCannotPlay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    const QString unknownFormat = QStringLiteral("Das Format der Datei ist unbekannt oder wird nicht unterstützt");
    const QString damaged = QStringLiteral("Die Datei ist beschädigt oder unvollständig");
    const QString noAccess = QStringLiteral("Auf die Datei besteht kein Lesezugriff");

    QByteArray noise(64 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(4711);
    generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QVERIFY(TestSounds::writeFile(path(QStringLiteral("noise.mp3")), noise));
    QVERIFY(TestSounds::writeFile(path(QStringLiteral("noise.wma")), noise));
    QVERIFY(TestSounds::writeFile(path(QStringLiteral("empty.wav")), QByteArray()));

    // A WAV header that promises a second of sound, with the file cut in the header.
    const QString whole = path(QStringLiteral("whole.wav"));
    QVERIFY(TestSounds::writeToneWav(whole, 440, 1.0));
    QFile source(whole);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QVERIFY(TestSounds::writeFile(path(QStringLiteral("truncated.wav")), source.read(30)));

    // 2 GB of nothing: a sparse file, so it costs no disk.
    QFile sparse(path(QStringLiteral("sparse.wav")));
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    QVERIFY(sparse.resize(qint64(2) << 30));
    sparse.close();

    // A sound the user may not read.
    const QString locked = path(QStringLiteral("locked.wav"));
    QVERIFY(TestSounds::writeToneWav(locked, 440, 0.5));
    QVERIFY(QFile::setPermissions(locked, QFile::WriteOwner));

    QTest::newRow("text renamed .wav") << path(QStringLiteral("text.wav")) << unknownFormat;
    QTest::newRow("random bytes .mp3") << path(QStringLiteral("noise.mp3")) << unknownFormat;
    QTest::newRow("random bytes .wma") << path(QStringLiteral("noise.wma")) << unknownFormat;
    QTest::newRow("zero-length .wav") << path(QStringLiteral("empty.wav")) << damaged;
    QTest::newRow("WAV cut in its header") << path(QStringLiteral("truncated.wav")) << damaged;
    QTest::newRow("2 GB of zero bytes .wav") << path(QStringLiteral("sparse.wav")) << unknownFormat;
    QTest::newRow("no read permission") << locked << noAccess;
}

void TestSoundOutput::refusesWhatItCannotPlay()
{
    requireTestServices(TestService::AudioSink);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    if (::geteuid() == 0 && QFileInfo(name).fileName() == u"locked.wav")
        QSKIP("root may read every file");

    SinkCapture sink;
    QVERIFY(sink.start());
    StreamedSoundPlayer sound;
    QString message;
    try {
        sound.PlaySound(name);
        QFAIL("no error for a file that cannot be played");
    } catch (const EMCIDeviceError &e) {
        message = e.message();
    }
    // Our own words naming the file, then what the player said.
    static const QRegularExpression form(
        QStringLiteral("^Die Sounddatei \"(.+)\" kann nicht abgespielt werden: (.*\\S.*)$"));
    const QRegularExpressionMatch match = form.match(message);
    QVERIFY2(match.hasMatch(), qPrintable(message));
    QCOMPARE(match.captured(1), name);
    // Our own words for what went wrong, not the media stack's English.
    QCOMPARE(match.captured(2), reason);

    // Afterwards the same output plays a good file as usual.
    sound.StopSound();
    sound.PlaySound(tone(440, 0.5));
    waitFor(1000ms);
    QVERIFY(sink.heard().audible);
}

// ---- files that load slowly (the first read of a "slow-*" file is held up) --

void TestSoundOutput::slowFilePlaysOnceLoaded()
{
    requireTestServices(TestService::AudioSink);
    const int slowReadMs = qEnvironmentVariableIntValue("LUMBO_SLOW_READ_MS");
    if (slowReadMs < 2000)
        QSKIP("run by ctest, which preloads the slow-read library");
    const QString file = path(QStringLiteral("slow-a.wav"));
    QVERIFY(TestSounds::writeToneWav(file, 550, 1.0));
    SinkCapture sink;
    QVERIFY(sink.start());
    StreamedSoundPlayer sound(500);
    int lateFailures = 0;
    sound.setLateFailureHandler([&](const QString &) { ++lateFailures; });

    const auto called = Clock::now();
    QVERIFY_THROWS_NO_EXCEPTION(sound.PlaySound(file));
    const auto returned = Clock::now();
    // Back after the bounded wait, long before the file has loaded.
    QVERIFY2(seconds(returned - called) < 1.5, qPrintable(QString::number(seconds(returned - called))));
    QVERIFY(sound.isStillLoading());

    QTRY_VERIFY_WITH_TIMEOUT(sink.heard(called).audible, slowReadMs + 3000);
    waitFor(1300ms);
    const SinkCapture::Heard heard = sink.heard(called);
    QVERIFY2(seconds(heard.firstAudible - called) > slowReadMs / 1000.0 - 0.3,
             qPrintable(QString::number(seconds(heard.firstAudible - called))));
    QVERIFY2(qAbs(heard.audibleSeconds - 1.0) < 0.25, qPrintable(QString::number(heard.audibleSeconds)));
    QVERIFY2(qAbs(heard.frequencyHz - 550) < 550 * 0.05, qPrintable(QString::number(heard.frequencyHz)));
    QVERIFY(!sound.isStillLoading());
    QCOMPARE(lateFailures, 0);
}

void TestSoundOutput::slowFileStoppedWhileLoadingStaysSilent()
{
    requireTestServices(TestService::AudioSink);
    const int slowReadMs = qEnvironmentVariableIntValue("LUMBO_SLOW_READ_MS");
    if (slowReadMs < 2000)
        QSKIP("run by ctest, which preloads the slow-read library");
    const QString file = path(QStringLiteral("slow-b.wav"));
    QVERIFY(TestSounds::writeToneWav(file, 440, 1.0));
    SinkCapture sink;
    QVERIFY(sink.start());
    StreamedSoundPlayer sound(300);
    sound.PlaySound(file);
    QVERIFY(sound.isStillLoading());
    sound.StopSound(); // a right click on the window while it loads
    QVERIFY(!sound.isStillLoading());
    waitFor(std::chrono::milliseconds(slowReadMs) + 1500ms);
    QVERIFY2(!sink.heard().audible, "a stopped sound played once it had loaded");
}

void TestSoundOutput::slowFileThatFailsIsReportedOnce()
{
    requireTestServices(TestService::AudioSink);
    const int slowReadMs = qEnvironmentVariableIntValue("LUMBO_SLOW_READ_MS");
    if (slowReadMs < 2000)
        QSKIP("run by ctest, which preloads the slow-read library");
    const QString file = path(QStringLiteral("slow-text.wav"));
    QVERIFY(TestSounds::writeFile(file, "This is a plain text file, not a sound.\n"));
    StreamedSoundPlayer sound(300);
    QStringList late;
    sound.setLateFailureHandler([&](const QString &message) { late << message; });
    QVERIFY_THROWS_NO_EXCEPTION(sound.PlaySound(file));
    QVERIFY(late.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!late.isEmpty(), slowReadMs + 3000);
    waitFor(1000ms);
    QCOMPARE(late.size(), 1);
    static const QRegularExpression form(
        QStringLiteral("^Die Sounddatei \"(.+)\" kann nicht abgespielt werden: (.*\\S.*)$"));
    const QRegularExpressionMatch match = form.match(late[0]);
    QVERIFY2(match.hasMatch(), qPrintable(late[0]));
    QCOMPARE(match.captured(1), file);
    QVERIFY(!sound.isStillLoading());
    QVERIFY_THROWS_NO_EXCEPTION(sound.StopSound());
}

// ---- on the tick, from the cue ----------------------------------------------

// Keeps both cores busy for as long as it lives, as a build or a video call does.
class CpuHog {
public:
    CpuHog()
    {
        for (int i = 0; i < 2; ++i) {
            auto *spinner = new QProcess;
            spinner->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            m_spinners.emplace_back(spinner);
        }
    }
    ~CpuHog()
    {
        for (const auto &spinner : m_spinners) {
            spinner->kill();
            spinner->waitForFinished(3000);
        }
    }
    bool isRunning() const
    {
        return std::all_of(m_spinners.begin(), m_spinners.end(),
                           [](const auto &spinner) { return spinner->waitForStarted(3000); });
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_spinners;
};

void TestSoundOutput::cuedSoundIsOnTheTickAndWholeUnderLoad_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<double>("lengthSeconds");
    QTest::addColumn<double>("listenSeconds");
    // Ten minutes: far longer than anything the program holds.
    QTest::newRow("10-minute WAV") << QStringLiteral("lang.wav") << 600.0 << 6.0;
    QTest::newRow("6-second MP3, whole") << QStringLiteral("mittel.mp3") << 6.0 << 6.0;
}

void TestSoundOutput::cuedSoundIsOnTheTickAndWholeUnderLoad()
{
    requireTestServices(TestService::AudioSink);
    QFETCH(QString, fileName);
    QFETCH(double, lengthSeconds);
    QFETCH(double, listenSeconds);
    const QString file = path(fileName);
    if (file.endsWith(u".wav")) {
        QVERIFY(TestSounds::writeToneWav(file, 440, lengthSeconds, 8000));
    } else {
        const QString error = TestSounds::encodeTone(file, 440, lengthSeconds);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    SinkCapture sink;
    QVERIFY(sink.start());
    StreamedSoundPlayer sound;
    QStringList ends;
    sound.setEndHandler([&](const QString &reason) { ends << reason; });
    sound.PrepareSound(file);
    waitFor(1500ms);

    CpuHog hog;
    QVERIFY2(hog.isRunning(), "harness: the load did not start");
    waitFor(300ms);
    const auto due = Clock::now();
    sound.PlaySound(file);
    waitFor(std::chrono::milliseconds(int(listenSeconds * 1000)));
    if (lengthSeconds > listenSeconds)
        sound.StopSound();
    waitFor(800ms); // what was on its way through the sink
    sound.StopSound();

    const SinkCapture::Heard heard = sink.heard(due);
    QVERIFY2(heard.audible, "nothing reached the sink");
    const double late = seconds(heard.firstAudible - due);
    QVERIFY2(late < 0.2, qPrintable(QStringLiteral("heard %1 s after it was due").arg(late)));
    QVERIFY2(heard.longestGapSeconds < 0.03, qPrintable(QStringLiteral("a gap of %1 s").arg(heard.longestGapSeconds)));
    QVERIFY2(qAbs(heard.audibleSeconds - listenSeconds) < 0.3, qPrintable(QString::number(heard.audibleSeconds)));
    QVERIFY2(qAbs(heard.frequencyHz - 440) < 440 * 0.05, qPrintable(QString::number(heard.frequencyHz)));
    // A sound heard whole says so; one stopped says nothing.
    QCOMPARE(ends, lengthSeconds <= listenSeconds ? QStringList{QString()} : QStringList());
}

// No device named: the sound goes where the user's sound is when it is due.
void TestSoundOutput::followsTheDefaultOutputChangedAfterStart()
{
    requireTestServices(TestService::AudioSink);
    if (qEnvironmentVariable("LUMBO_TEST_SINK_FORMAT") != u"s16le:44100:2")
        QSKIP("the second sink is made in the first one's format");
    const QString secondFifo = path(QStringLiteral("zweiter.fifo"));
    QString module;
    QVERIFY(runPulseCommand(QStringLiteral("pactl"),
                            {QStringLiteral("load-module"), QStringLiteral("module-pipe-sink"),
                             QStringLiteral("sink_name=lumbo_second_sink"), QStringLiteral("file=") + secondFifo,
                             QStringLiteral("format=s16le"), QStringLiteral("rate=44100"), QStringLiteral("channels=2"),
                             QStringLiteral("use_system_clock_for_timing=yes")},
                            &module));
    const QByteArray firstFifo = qgetenv("LUMBO_TEST_SINK_FIFO");
    const QByteArray namedSink = qgetenv("PULSE_SINK");
    qunsetenv("PULSE_SINK"); // as on a desktop: no sink named
    auto restore = qScopeGuard([&] {
        qputenv("LUMBO_TEST_SINK_FIFO", firstFifo);
        qputenv("PULSE_SINK", namedSink);
        runPulseCommand(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), QString::fromUtf8(namedSink)});
        runPulseCommand(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module.trimmed()});
    });
    SinkCapture first;
    QVERIFY(first.start());
    qputenv("LUMBO_TEST_SINK_FIFO", QFile::encodeName(secondFifo));
    SinkCapture second;
    QString error;
    QVERIFY2(second.start(&error), qPrintable(error));

    StreamedSoundPlayer sound;
    sound.PrepareSound(tone(550, 0.8));
    waitFor(500ms);
    QVERIFY(runPulseCommand(QStringLiteral("pactl"),
                            {QStringLiteral("set-default-sink"), QStringLiteral("lumbo_second_sink")}));
    waitFor(500ms);
    const auto due = Clock::now();
    sound.PlaySound(tone(550, 0.8));
    waitFor(1500ms);
    QVERIFY2(second.heard(due).audible, "not heard on the new default output");
    QVERIFY2(!first.heard(due).audible, "heard on the old output");
}

// A sink suspended by hand (pactl suspend-sink) does not wake for a stream
// by itself on PulseAudio: the alarm wakes it.
void TestSoundOutput::wakesASuspendedOutput()
{
    requireTestServices(TestService::AudioSink);
    const QString sinkName = qEnvironmentVariable("PULSE_SINK", QStringLiteral("lumbo_test_sink"));
    QVERIFY(runPulseCommand(QStringLiteral("pactl"), {QStringLiteral("suspend-sink"), sinkName, QStringLiteral("1")}));
    auto resume = qScopeGuard([&] {
        runPulseCommand(QStringLiteral("pactl"), {QStringLiteral("suspend-sink"), sinkName, QStringLiteral("0")});
    });
    StreamedSoundPlayer sound;
    QStringList ends;
    sound.setEndHandler([&](const QString &reason) { ends << reason; });
    sound.PrepareSound(tone(440, 0.6));
    waitFor(500ms);
    SinkCapture sink;
    QVERIFY(sink.start());
    const auto due = Clock::now();
    QVERIFY_THROWS_NO_EXCEPTION(sound.PlaySound(tone(440, 0.6)));
    QTRY_VERIFY_WITH_TIMEOUT(sink.heard(due).audible, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(ends, QStringList{QString()}, 3000);
}

// The server lets go of the program while the alarm sounds: the program
// learns of it and says so (the notification then says "Der Ton brach ab").
void TestSoundOutput::serverLostWhilePlayingIsReported()
{
    requireTestServices(TestService::AudioSink);
    const ServerClientEjector ejector;
    StreamedSoundPlayer sound;
    QStringList ends;
    sound.setEndHandler([&](const QString &reason) { ends << reason; });
    sound.PlaySound(tone(440, 5.0));
    waitFor(500ms);
    const QStringList clients = ourServerClients();
    QVERIFY2(!clients.isEmpty(), "harness: the program's connection is not in the server's list");
    for (const QString &client : clients)
        QVERIFY2(ejector.throwOut(client), "harness: the client was not thrown out");
    QTRY_COMPARE_WITH_TIMEOUT(ends, QStringList{soundReasonConnectionLost()}, 2000);
    QVERIFY(!sound.hasStream());
}

// A server that takes the connection and never answers: at the expiry the
// user learns that no output was reached, within the bounded wait.
void TestSoundOutput::serverThatNeverAnswersIsNoOutputWithinTheBound()
{
    const QString socketPath = path(QStringLiteral("stummer-server"));
    ListeningSocket silent(socketPath);
    QVERIFY2(silent.isListening(), "harness: no listening socket");
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socketPath));
    auto restore = qScopeGuard([&] { qputenv("PULSE_SERVER", server); });
    const QString file = tone(440, 0.5);
    StreamedSoundPlayer sound;
    sound.PrepareSound(file); // START: the cue waits for the server, the window does not
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        sound.PlaySound(file);
    } catch (const EMCIDeviceError &e) {
        message = e.message();
    }
    QCOMPARE(message, cannotPlaySoundMessage(file, soundReasonServerSilent()));
    QVERIFY2(clock.elapsed() < StreamedSoundPlayer::DefaultOpenTimeoutMs + 300,
             qPrintable(QString::number(clock.elapsed())));
}

// Without a sound server (nothing at its address), ALSA's default device plays;
// without that too, the user learns what was tried.
void TestSoundOutput::withoutASoundServer_data()
{
    QTest::addColumn<QByteArray>("defaultDevice"); // ALSA's configuration of its default device
    QTest::addColumn<bool>("heard");
    // A file device stands in for a sound card: it writes what it is given.
    QTest::newRow("ALSA device") << QByteArray("type file\nslave { pcm { type null } }\nfile \"%1\"\nformat raw")
                                 << true;
    QTest::newRow("no ALSA device either") << QByteArray("type hw\ncard 97") << false;
}

void TestSoundOutput::withoutASoundServer()
{
    QFETCH(QByteArray, defaultDevice);
    QFETCH(bool, heard);
    const QString recording = path(QStringLiteral("alsa-%1.raw").arg(QTest::currentDataTag()).replace(u' ', u'-'));
    const QString configuration = path(
        QStringLiteral("asound-%1.conf").arg(QTest::currentDataTag()).replace(u' ', u'-'));
    QVERIFY(TestSounds::writeFile(
        configuration, "pcm.!default {\n" + defaultDevice.replace("%1", QFile::encodeName(recording)) + "\n}\n"));
    const QByteArray server = qgetenv("PULSE_SERVER");
    const QByteArray alsaConfiguration = qgetenv("ALSA_CONFIG_PATH");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(path(QStringLiteral("kein-server"))));
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(configuration));
    auto restore = qScopeGuard([&] {
        qputenv("PULSE_SERVER", server);
        if (alsaConfiguration.isNull())
            qunsetenv("ALSA_CONFIG_PATH");
        else
            qputenv("ALSA_CONFIG_PATH", alsaConfiguration);
    });

    const QString file = tone(440, 0.6);
    StreamedSoundPlayer sound;
    QStringList ends;
    sound.setEndHandler([&](const QString &reason) { ends << reason; });
    sound.PrepareSound(file);
    waitFor(300ms);
    QString message;
    try {
        sound.PlaySound(file);
    } catch (const EMCIDeviceError &e) {
        message = e.message();
    }
    if (!heard) {
        QCOMPARE(message, cannotPlaySoundMessage(file, soundReasonNoOutput()));
        return;
    }
    QCOMPARE(message, QString());
    QTRY_COMPARE_WITH_TIMEOUT(ends, QStringList{QString()}, 3000);
    // 16-bit stereo at 48 kHz: the whole tone, at its pitch.
    QFile played(recording);
    QVERIFY(played.open(QIODevice::ReadOnly));
    const QByteArray bytes = played.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qsizetype frames = bytes.size() / 4;
    int crossings = 0;
    qint16 peak = 0;
    for (qsizetype i = 1; i < frames; ++i) {
        peak = std::max(peak, qint16(std::abs(samples[2 * i])));
        if ((samples[2 * i - 2] < 0) != (samples[2 * i] < 0))
            ++crossings;
    }
    const double lengthSeconds = double(frames) / 48000;
    QVERIFY2(lengthSeconds > 0.55 && lengthSeconds < 1.2, qPrintable(QString::number(lengthSeconds)));
    QVERIFY(peak > 3000);
    const double hz = crossings / 2.0 / 0.6;
    QVERIFY2(qAbs(hz - 440) < 440 * 0.05, qPrintable(QString::number(hz)));
}

// ---- prepared at START, played at expiry ------------------------------------

void TestSoundOutput::preparedFilePlaysAsItIsWhenDue_data()
{
    QTest::addColumn<QByteArray>("atStart"); // "tone" (440 Hz) or "text"
    QTest::addColumn<QByteArray>("change");  // what happens to the file before it is due
    QTest::addColumn<double>("heardHz");     // 0: refused as an unknown format
    QTest::addColumn<int>("dueAfterMs");     // from START to the expiry

    QTest::newRow("unchanged") << QByteArray("tone") << QByteArray("none") << 440.0 << 1000;
    QTest::newRow("unchanged, due later") << QByteArray("tone") << QByteArray("none") << 440.0 << 3000;
    QTest::newRow("played and stopped, due later") << QByteArray("tone") << QByteArray("play") << 440.0 << 3000;
    QTest::newRow("rewritten in place") << QByteArray("tone") << QByteArray("rewrite") << 660.0 << 1000;
    QTest::newRow("replaced by renaming") << QByteArray("tone") << QByteArray("rename") << 660.0 << 1000;
    QTest::newRow("unplayable, still so") << QByteArray("text") << QByteArray("none") << 0.0 << 1000;
    QTest::newRow("unplayable, mended") << QByteArray("text") << QByteArray("rename") << 660.0 << 1000;
}

// The sound is the file as it is when it is due: one replaced or changed since
// START is loaded again; a file that cannot be played says so only then, in
// the same words as one that was never prepared.
void TestSoundOutput::preparedFilePlaysAsItIsWhenDue()
{
    requireTestServices(TestService::AudioSink);
    QFETCH(QByteArray, atStart);
    QFETCH(QByteArray, change);
    QFETCH(double, heardHz);
    QFETCH(int, dueAfterMs);
    const QString file = path(QStringLiteral("prepared-%1.wav").arg(QTest::currentDataTag()));
    const QByteArray text = "Dies ist keine Sounddatei.\n";
    QVERIFY(atStart == "tone" ? TestSounds::writeToneWav(file, 440, 0.8) : TestSounds::writeFile(file, text));
    // What the same content says when it was never prepared.
    QString unprepared;
    if (heardHz == 0) {
        const QString copy = path(QStringLiteral("unprepared.wav"));
        QVERIFY(TestSounds::writeFile(copy, text));
        try {
            StreamedSoundPlayer().PlaySound(copy);
        } catch (const EMCIDeviceError &e) {
            unprepared = QString(e.message()).replace(copy, file);
        }
        QVERIFY(!unprepared.isEmpty());
    }

    SinkCapture sink;
    QVERIFY(sink.start());
    StreamedSoundPlayer sound;
    int lateFailures = 0;
    sound.setLateFailureHandler([&](const QString &) { ++lateFailures; });
    QVERIFY_THROWS_NO_EXCEPTION(sound.PrepareSound(file));
    if (change == "play") { // the last expiry's, stopped by this START
        waitFor(500ms);
        sound.PlaySound(file);
        waitFor(300ms);
        sound.StopSound();
        sound.PrepareSound(file);
        // The stop goes to the sound thread, and what the server had mixed
        // before it still drains from the sink: that tail is not the prepared sound.
        waitFor(300ms);
    }
    const auto prepared = Clock::now();
    waitFor(std::chrono::milliseconds(dueAfterMs));
    const SinkCapture::Heard early = sink.heard(prepared);
    QVERIFY2(!early.audible, qPrintable(QStringLiteral("heard %1 s before it was due").arg(early.audibleSeconds)));
    if (change == "rewrite") {
        QVERIFY(TestSounds::writeToneWav(file, 660, 0.6)); // the same file, shorter
    } else if (change == "rename") {
        const QString fresh = file + QStringLiteral(".neu");
        QVERIFY(TestSounds::writeToneWav(fresh, 660, 0.6));
        QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()) == 0);
    }

    const auto due = Clock::now();
    QString message;
    try {
        sound.PlaySound(file);
    } catch (const EMCIDeviceError &e) {
        message = e.message();
    }
    waitFor(1300ms);
    const SinkCapture::Heard heard = sink.heard(due);
    if (heardHz == 0) {
        QCOMPARE(message, unprepared);
        QVERIFY(!heard.audible);
    } else {
        QCOMPARE(message, QString());
        QVERIFY2(heard.audible, "nothing reached the sink");
        QVERIFY2(qAbs(heard.frequencyHz - heardHz) < heardHz * 0.05, qPrintable(QString::number(heard.frequencyHz)));
        // From its start, on time, however long it waited: whole and not late.
        const double length = heardHz == 440 ? 0.8 : 0.6;
        QVERIFY2(qAbs(heard.audibleSeconds - length) < 0.15, qPrintable(QString::number(heard.audibleSeconds)));
        QVERIFY2(seconds(heard.firstAudible - due) < 0.5,
                 qPrintable(QString::number(seconds(heard.firstAudible - due))));
    }
    QCOMPARE(lateFailures, 0);
}

// The sound server lets go of the program while the countdown runs (it was
// restarted, or it threw the client out): the expiry connects anew and plays.
void TestSoundOutput::soundServerLostSinceStartIsReachedAnew()
{
    requireTestServices(TestService::AudioSink);
    const QString file = tone(440, 0.6);
    SinkCapture sink;
    QString error;
    QVERIFY2(sink.start(&error), qPrintable(error));
    const ServerClientEjector ejector;
    StreamedSoundPlayer sound;
    sound.PrepareSound(file);
    QStringList clients;
    QVERIFY(QTest::qWaitFor(
        [&] {
            clients = ourServerClients();
            return !clients.isEmpty();
        },
        10000));
    for (const QString &client : std::as_const(clients))
        QVERIFY2(ejector.throwOut(client), qPrintable("harness: not thrown out: " + client));
    QVERIFY2(QTest::qWaitFor([&] { return ourServerClients().isEmpty(); }, 10000),
             qPrintable(ourServerClients().join(u' ')));
    waitFor(300ms);
    QVERIFY(!sink.heard().audible); // cued, not played

    QVERIFY_THROWS_NO_EXCEPTION(sound.PlaySound(file));
    QTRY_VERIFY_WITH_TIMEOUT(sink.heard().audible, 5000);
    waitFor(1000ms);
    const SinkCapture::Heard heard = sink.heard();
    QVERIFY2(qAbs(heard.audibleSeconds - 0.6) < 0.15, qPrintable(QString::number(heard.audibleSeconds)));
}

// ---- stopping ---------------------------------------------------------------

void TestSoundOutput::stops_data()
{
    QTest::addColumn<bool>("byDestruction");
    QTest::newRow("StopSound") << false;
    QTest::newRow("end of the program") << true;
}

void TestSoundOutput::stops()
{
    requireTestServices(TestService::AudioSink);
    QFETCH(bool, byDestruction);

    SinkCapture sink;
    QVERIFY(sink.start());
    auto sound = std::make_unique<StreamedSoundPlayer>();
    sound->PlaySound(tone(440, 3.0));
    waitFor(700ms);
    if (byDestruction)
        sound.reset();
    else
        sound->StopSound();
    const auto stopped = Clock::now();
    waitFor(900ms);

    QVERIFY2(sink.heard(std::nullopt, stopped).audible, "nothing was heard before the stop");
    // Allow for what was already on its way through the sink.
    const SinkCapture::Heard after = sink.heard(stopped + 300ms);
    QVERIFY2(!after.audible, qPrintable(QStringLiteral("still heard %1 s after the stop").arg(after.audibleSeconds)));
}

void TestSoundOutput::stopIsHarmlessInEveryState()
{
    requireTestServices(TestService::AudioSink);
    StreamedSoundPlayer sound;
    QVERIFY_THROWS_NO_EXCEPTION(sound.StopSound()); // no player yet
    sound.PlaySound(tone(440, 0.3));
    QVERIFY_THROWS_NO_EXCEPTION(sound.StopSound()); // playing
    QVERIFY_THROWS_NO_EXCEPTION(sound.StopSound()); // stopped
    sound.PlaySound(tone(440, 0.3));
    waitFor(800ms);
    QVERIFY_THROWS_NO_EXCEPTION(sound.StopSound()); // played to the end
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, sound.PlaySound(path(QStringLiteral("text.wav"))));
    QVERIFY_THROWS_NO_EXCEPTION(sound.StopSound()); // after a failed open

    // And a stopped sound can be played again.
    SinkCapture sink;
    QVERIFY(sink.start());
    sound.PlaySound(tone(440, 0.3));
    waitFor(800ms);
    QVERIFY(sink.heard().audible);
}

// Each START opens a decoder and a stream, each Stop closes them: after many
// expiries the process holds no more files, sockets or threads than after one.
void TestSoundOutput::aDayOfExpiriesLeavesNothingOpen()
{
    requireTestServices(TestService::AudioSink);
    const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size(); };
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const QString file = tone(440, 0.2);
    StreamedSoundPlayer sound;
    const auto cycle = [&] {
        sound.PrepareSound(file);
        waitFor(100ms);
        sound.PlaySound(file);
        waitFor(50ms);
        sound.StopSound();
    };
    cycle(); // the libraries' own, once
    waitFor(300ms);
    const qsizetype filesAfterOne = openFiles();
    const qsizetype threadsAfterOne = threads();
    for (int expiry = 0; expiry < 20; ++expiry)
        cycle();
    waitFor(300ms);
    QCOMPARE(openFiles(), filesAfterOne);
    // GLib's thread pool keeps up to two idle threads for the next decoder.
    QVERIFY2(
        threads() <= threadsAfterOne + 2,
        qPrintable(
            QStringLiteral("%1 threads after one expiry, %2 after twenty more").arg(threadsAfterOne).arg(threads())));
}

// ---- one sound at a time ----------------------------------------------------

void TestSoundOutput::secondSoundReplacesTheFirst_data()
{
    QTest::addColumn<double>("firstHz");
    QTest::addColumn<double>("firstLength");
    QTest::addColumn<double>("secondHz");
    QTest::addColumn<double>("secondLength");

    QTest::newRow("another file") << 440.0 << 3.0 << 880.0 << 1.0;
    // The same file again starts it afresh.
    QTest::newRow("the same file") << 440.0 << 1.2 << 440.0 << 1.2;
}

void TestSoundOutput::secondSoundReplacesTheFirst()
{
    requireTestServices(TestService::AudioSink);
    QFETCH(double, firstHz);
    QFETCH(double, firstLength);
    QFETCH(double, secondHz);
    QFETCH(double, secondLength);

    SinkCapture sink;
    QVERIFY(sink.start());
    StreamedSoundPlayer sound;
    sound.PlaySound(tone(firstHz, firstLength));
    waitFor(600ms);
    const auto beforeSecond = Clock::now();
    sound.PlaySound(tone(secondHz, secondLength));
    waitFor(std::chrono::milliseconds(int(secondLength * 1000)) + 1500ms);

    const SinkCapture::Heard afterSecond = sink.heard(beforeSecond);
    QVERIFY(afterSecond.audible);
    // Only the second sound is heard once it has begun...
    const SinkCapture::Heard settled = sink.heard(beforeSecond + 300ms);
    QVERIFY2(qAbs(settled.frequencyHz - secondHz) < secondHz * 0.05,
             qPrintable(QStringLiteral("heard %1 Hz").arg(settled.frequencyHz)));
    // ...and it ends when the second sound ends, not when the first would have.
    const double endsAfter = seconds(afterSecond.lastAudible - beforeSecond);
    QVERIFY2(endsAfter > secondLength - 0.1 && endsAfter < secondLength + 0.35,
             qPrintable(QStringLiteral("sound ended %1 s after the second PlaySound").arg(endsAfter)));
}

void TestSoundOutput::skippedNameLeavesThePlayingSoundAlone()
{
    requireTestServices(TestService::AudioSink);
    SinkCapture sink;
    QVERIFY(sink.start());
    StreamedSoundPlayer sound;
    sound.PlaySound(tone(440, 1.5));
    waitFor(400ms);
    sound.PlaySound(path(QStringLiteral("missing.wav")));
    waitFor(1800ms);
    const SinkCapture::Heard heard = sink.heard();
    QVERIFY2(qAbs(heard.audibleSeconds - 1.5) < 0.25,
             qPrintable(QStringLiteral("heard for %1 s").arg(heard.audibleSeconds)));
}

QTEST_MAIN(TestSoundOutput)
#include "tst_soundoutput.moc"

// How soon the first sound of a run is heard, as the user meets it: a fresh
// program with its real main window on a private Xvfb, the real sound module,
// a one-second countdown started with START; measured from the expiring tick
// to the first loud sample at the test PulseAudio's pipe sink.
//   sound-latency-window          median over fresh processes, the gong
//   sound-latency-window-long     the same for a 10-minute file
//   idle-wakeups-sound-ready      wakeups of all threads per second while a
//                                 countdown runs with the sound made ready at
//                                 START (from its 2nd to its 8th second)
//   idle-wakeups-no-sound         the same without "Sound abspielen" (the floor)
//   rss-counting-sound            resident memory at the 8th second of that
//                                 countdown, the gong cued
//   rss-counting-long-sound       the same with the 10-minute file cued
//   rss-counting-no-sound         the same without a sound (the floor)
// Runs under scripts/with-test-services.

#include "BenchSupport.h"
#include "StandInServices.h"
#include "TemporaryOptionsFile.h"
#include "SinkCapture.h"
#include "TestSounds.h"

#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutputLoader.h"
#include "app/Startup.h"
#include "settings/UTypen.h"
#include "ui/FileChooser.h"
#include "ui/mainform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>
#include <utility>
#include <cstdlib>
#include <string>
#include <vector>

using namespace bench;

namespace {

// Notes when the countdown's timer last fired, before the countdown acts on it.
class TickClock : public QObject {
public:
    Clock::time_point lastTick;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            lastTick = Clock::now();
        return false;
    }
};

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One run in this process: prints the latency in ms (or, with idle, the
// wakeups per second while the countdown runs and the resident memory at its
// end), or fails. An empty sound file: no sound ticked.
int oneRun(int argc, char **argv, bool idle, const QString &soundFile)
{
    const bool withSound = !soundFile.isEmpty();
    prepareDisplayConnection(); // as the program does
    QApplication app(argc, argv);
    forgetDisplayConnectionSettings();

    // Not in the idle run: its reader thread wakes fifty times a second.
    SinkCapture sink;
    QString error;
    if (!idle && !sink.start(&error)) {
        std::fprintf(stderr, "bench-sound-window: %s\n", qPrintable(error));
        return 1;
    }
    const TemporaryOptionsFile options;
    if (!options.write(QByteArray(idle ? "[Options]\r\nStunden=0\r\nMinuten=0\r\nSekunden=10\r\n"
                                       : "[Options]\r\nStunden=0\r\nMinuten=0\r\nSekunden=1\r\n")
                       + (withSound ? "isSound=1\r\n" : "isSound=0\r\n") + "SoundFile=" + soundFile.toUtf8()
                       + "\r\nisNeustarten=0\r\nisHerunterfahren=0\r\nisProgStarten=0\r\nisTextAusgeben=0\r\n"))
        return 1;

    SoundOutputLoader sound(QStringLiteral(LUMBO_SOUND_MODULE));
    const auto shutdown = makeComputerShutdown();
    const auto starter = makeProgramStarter();
    StandInServices standIns; // for the file dialog and the notification
    TFrmMain window(
        standIns.windowServices({.sound = &sound, .shutdown = shutdown.get(), .programStarter = starter.get()}));
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        waitMs(10);
    waitMs(300); // the first picture drawn, the sink's backlog gone

    TickClock ticks;
    window.countdown().timer().installEventFilter(&ticks);
    window.BtnStart->click();
    if (idle) {
        waitMs(2000);
        const Usage before = processUsage();
        waitMs(6000);
        const Usage used = processUsage() - before;
        Memory memory;
        readMemory(::getpid(), memory);
        std::printf("%.2f %.1f\n", used.wakeups / 6.0, memory.rssMB);
        return 0;
    }
    waited.restart();
    while (window.LaZeit->text() != u"Der Timer ist abgelaufen!" && waited.elapsed() < 5000)
        waitMs(5);
    const Clock::time_point expiredTick = ticks.lastTick;
    waited.restart();
    while (waited.elapsed() < 3000) {
        waitMs(5);
        const SinkCapture::Heard heard = sink.heard(expiredTick);
        if (heard.audible) {
            std::printf("%.1f\n", std::chrono::duration<double, std::milli>(heard.firstAudible - expiredTick).count());
            sound.StopSound();
            return 0;
        }
    }
    std::fprintf(stderr, "bench-sound-window: nothing was heard\n");
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const QString fileArgument = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (argc > 1 && std::string(argv[1]) == "--one-run")
        return oneRun(argc, argv, false, fileArgument);
    if (argc > 1 && std::string(argv[1]) == "--idle-run")
        return oneRun(argc, argv, true, fileArgument == u"-" ? QString() : fileArgument);
    if (const QString why = SinkCapture::unavailableReason(); !why.isEmpty()) {
        std::fprintf(stderr, "bench-sound-window: %s\n", qPrintable(why));
        return 0;
    }
    Xvfb xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "bench-sound-window: cannot start Xvfb\n");
        return 1;
    }
    QTemporaryDir runtime;
    const std::string longSound = runtime.filePath(QStringLiteral("zehn-minuten.wav")).toStdString();
    if (!TestSounds::writeToneWav(QString::fromStdString(longSound), 440, 600)) {
        std::fprintf(stderr, "bench-sound-window: cannot write the long sound\n");
        return 1;
    }
    const std::vector<std::string> environment = {"DISPLAY=" + xvfb.display(), "QT_QPA_PLATFORM=xcb",
                                                  "XDG_RUNTIME_DIR=" + runtime.path().toStdString()};
    for (const auto &[name, file] : {std::pair<std::string, std::string>{"", LUMBO_GONG_WAV}, {"-long", longSound}}) {
        std::vector<double> latencies;
        for (int run = 0; run < 7; ++run) {
            Child child;
            if (!child.start({argv[0], "--one-run", file}, environment))
                continue;
            std::string line;
            if (child.readLine(line, std::chrono::seconds(30)) && !line.empty())
                latencies.push_back(std::atof(line.c_str()));
            child.stop();
        }
        if (latencies.size() < 5) {
            std::fprintf(stderr, "bench-sound-window: the sound did not always reach the sink\n");
            return 1;
        }
        std::printf("sound-latency-window%s: %.0f ms\n", name.c_str(), median(latencies));
    }

    struct IdleRun {
        std::string file, wakeupsName, rssName;
    };
    for (const IdleRun &run : {IdleRun{LUMBO_GONG_WAV, "idle-wakeups-sound-ready", "rss-counting-sound"},
                               IdleRun{longSound, "", "rss-counting-long-sound"},
                               IdleRun{"-", "idle-wakeups-no-sound", "rss-counting-no-sound"}}) {
        Child child;
        std::string line;
        if (!child.start({argv[0], "--idle-run", run.file}, environment)
            || !child.readLine(line, std::chrono::seconds(60)) || line.empty()) {
            std::fprintf(stderr, "bench-sound-window: the idle countdown did not run\n");
            return 1;
        }
        double wakeups = 0, rssMB = 0;
        std::sscanf(line.c_str(), "%lf %lf", &wakeups, &rssMB);
        if (!run.wakeupsName.empty())
            std::printf("%s: %.2f /s\n", run.wakeupsName.c_str(), wakeups);
        std::printf("%s: %.1f MB\n", run.rssName.c_str(), rssMB);
    }
    return 0;
}

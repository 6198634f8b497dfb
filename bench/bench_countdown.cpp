// The countdown as the user runs it: the real main window under Xvfb, START
// clicked, the one-second ticks running to expiry. Stand-ins take the place of
// the sound, shutdown, program start and file dialog; the stand-in sound notes
// the moment the expiring tick asks for the sound.
//   accuracy-10s, accuracy-60s          START to expiry minus the set length,
//                                       alone (median; never negative if on time)
//   accuracy-10s-load, accuracy-60s-load the same while two busy-loop processes
//                                       keep both cores busy
//   idle-cpu-per-tick                   CPU time of the process per tick while
//                                       the 60 s countdown runs (from half a
//                                       second after its 2nd tick to half a second
//                                       after its 57th: START and the expiry are
//                                       not idle), all threads
//   idle-wakeups                        wakeups of the process's threads (their
//                                       voluntary context switches) per second
//                                       in that time
//   idle-wakeups-main                   the same for the main thread alone (the
//                                       rest is mostly Qt's X11 event reader)
//   idle-cpu-per-tick-desktop,          the same two for one more 60 s countdown
//   idle-wakeups-desktop                with what goes along with it in the
//                                       program: the sleep block and the
//                                       launcher entry's progress, on a private
//                                       session bus with a stand-in portal

#include "BenchSupport.h"
#include "PrivateBus.h"
#include "StandInServices.h"
#include "TemporaryOptionsFile.h"

#include "actions/CountdownCompanion.h"
#include "actions/LauncherEntry.h"
#include "actions/SleepBlock.h"
#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutput.h"
#include "app/Startup.h"
#include "settings/UTypen.h"
#include "ui/FileChooser.h"
#include "ui/WindowStyle.h"
#include "ui/mainform.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

using namespace bench;

namespace {

struct ExpiryClock : SoundOutput {
    std::optional<Clock::time_point> expiredAt;
    std::function<void()> onExpiry;
    void PlaySound(const QString &) override
    {
        expiredAt = Clock::now();
        if (onExpiry)
            onExpiry();
    }
    void StopSound() override { }
};

struct Run {
    double lateMs = 0;
    Usage used;         // while the countdown runs, all threads
    Usage mainUsed;     // the main thread alone
    double seconds = 0; // the length of that time
};

// The idle part of a countdown: from half a second after its 2nd tick to half
// a second after its second-to-last but two.
constexpr int IdleFromMs = 2500;
constexpr int IdleMarginAtEndMs = 2500;

// Sets the length, clicks START and runs the event loop until expiry.
std::optional<Run> runCountdown(TFrmMain &window, ExpiryClock &clock, int seconds)
{
    window.EdStunden->setText(QStringLiteral("0"));
    window.EdMinuten->setText(QString::number(seconds / 60));
    window.EdSekunden->setText(QString::number(seconds % 60));
    clock.expiredAt.reset();

    QEventLoop loop;
    clock.onExpiry = [&loop] { loop.quit(); };
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);

    // Usage snapshots taken by the event loop itself, as the ticks are.
    Usage before, mainBefore, after, mainAfter;
    Clock::time_point idleStart, idleEnd;
    QTimer::singleShot(IdleFromMs, Qt::PreciseTimer, &loop, [&] {
        idleStart = Clock::now();
        before = processUsage();
        mainBefore = threadUsage();
    });
    QTimer::singleShot(seconds * 1000 - IdleMarginAtEndMs, Qt::PreciseTimer, &loop, [&] {
        after = processUsage();
        mainAfter = threadUsage();
        idleEnd = Clock::now();
    });
    const auto start = Clock::now();
    window.BtnStart->click();
    watchdog.start(seconds * 1000 + 30000);
    loop.exec();
    clock.onExpiry = nullptr;
    if (!clock.expiredAt)
        return std::nullopt;

    Run run;
    run.lateMs = std::chrono::duration<double, std::milli>(*clock.expiredAt - start).count() - seconds * 1000.0;
    run.seconds = std::chrono::duration<double>(idleEnd - idleStart).count();
    run.used = after - before;
    run.mainUsed = mainAfter - mainBefore;
    return run;
}

// Two processes that keep both cores busy while they live. Each also stops
// by itself once this process is gone, so a crashed benchmark leaves no
// spinning orphans behind.
class Load {
public:
    Load()
    {
        for (auto &spinner : m_spinners)
            spinner.start({"sh", "-c", "while kill -0 $PPID 2>/dev/null; do :; done"});
    }

private:
    Child m_spinners[2];
};

void printLate(const char *name, const std::vector<double> &late)
{
    std::printf("%s: %+.1f ms\n", name, median(late));
}

} // namespace

int main(int argc, char **argv)
{
    Xvfb xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "bench-countdown: cannot start Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QTemporaryDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    prepareDisplayConnection(); // as the program does
    QApplication app(argc, argv);
    applyWindowStyle(); // as the program does

    const TemporaryOptionsFile options;
    if (!options.write("[Options]\r\nisSound=1\r\nSoundFile=gong.wav\r\n"))
        return 1;

    ExpiryClock clock;
    StandInServices services;
    TFrmMain window(services.windowServices({.sound = &clock}));
    // The session bus of a desktop, with its portal; the docks listen to the launcher entry.
    QTemporaryDir busFolder;
    PrivateBus session(busFolder.path(), false, {QStringLiteral("--portal"), QStringLiteral("--notifications")});
    QString busError;
    if (!PrivateBus::unavailableReason().isEmpty() || !session.start(&busError)) {
        std::fprintf(stderr, "bench-countdown: no private session bus %s\n", qPrintable(busError));
        return 1;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", session.address().toLocal8Bit().constData(), 1);
    const std::unique_ptr<SleepBlock> sleepBlock = makeSleepBlock();
    const std::unique_ptr<LauncherEntry> launcher = makeLauncherEntry();
    RecordingNotification warning;
    RecordingNotification refusal;
    CountdownCompanion companion(CompanionServices{*sleepBlock, *launcher, warning, refusal, services.shutdown});
    window.show();
    QEventLoop waitShown;
    QTimer::singleShot(10000, &waitShown, &QEventLoop::quit);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &waitShown, [&] {
        if (window.windowHandle() && window.windowHandle()->isExposed())
            waitShown.quit();
    });
    check.start(10);
    waitShown.exec();
    check.stop();
    if (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        std::fprintf(stderr, "bench-countdown: the main window was never shown\n");
        return 1;
    }

    std::vector<double> late10, late60, late10Load, late60Load;
    std::optional<Run> idle;
    for (int i = 0; i < 3; ++i) {
        if (auto run = runCountdown(window, clock, 10))
            late10.push_back(run->lateMs);
    }
    if ((idle = runCountdown(window, clock, 60)))
        late60.push_back(idle->lateMs);
    {
        Load load;
        for (int i = 0; i < 3; ++i) {
            if (auto run = runCountdown(window, clock, 10))
                late10Load.push_back(run->lateMs);
        }
        if (auto run = runCountdown(window, clock, 60))
            late60Load.push_back(run->lateMs);
    }
    window.setCompanion(companion);
    const std::optional<Run> desktop = runCountdown(window, clock, 60);
    if (late10.size() != 3 || late60.size() != 1 || late10Load.size() != 3 || late60Load.size() != 1 || !desktop) {
        std::fprintf(stderr, "bench-countdown: a countdown did not expire\n");
        return 1;
    }

    printLate("accuracy-10s", late10);
    printLate("accuracy-60s", late60);
    printLate("accuracy-10s-load", late10Load);
    printLate("accuracy-60s-load", late60Load);
    std::printf("idle-cpu-per-tick: %.3f ms\n", idle->used.cpuMs / idle->seconds);
    std::printf("idle-wakeups: %.2f /s\n", idle->used.wakeups / idle->seconds);
    std::printf("idle-wakeups-main: %.2f /s\n", idle->mainUsed.wakeups / idle->seconds);
    std::printf("idle-cpu-per-tick-desktop: %.3f ms\n", desktop->used.cpuMs / desktop->seconds);
    std::printf("idle-wakeups-desktop: %.2f /s\n", desktop->used.wakeups / desktop->seconds);
    return 0;
}

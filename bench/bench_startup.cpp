// Start-up and memory of the real program under Xvfb, as a user starts it:
// the Release executable in a program folder of its own, its options.ini
// already there from an earlier start. Measured in two settings:
//   bare     no session bus, no accessibility
//   desktop  as a desktop login runs it: a private session bus, the
//            accessibility bus with accessibility switched on (Qt then
//            registers the program and its controls with it), a HOME
// Figures of the desktop setting carry the suffix "-desktop".
//   start-up        exec to the main window first shown (median)
//   start-up-floor  the same for the floor program, a plain Qt window of the
//                   same size with a dozen ordinary controls, measured in the
//                   same run and setting, the two started in turn
//   start-up-ratio  start-up / start-up-floor
//   start-up-cpu, start-up-cpu-floor, start-up-cpu-ratio  CPU time of all
//                   threads up to the first show: steadier than the time on
//                   the clock while other work shares the machine
//   rss, pss        two seconds after start-up, idle (median)
//   rss-floor, pss-floor  the same for the floor program
//   threads, threads-floor  threads at that moment, with their names

#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>

using namespace bench;

namespace {

const std::chrono::seconds ShowTimeout(30);

// Starts program and returns the milliseconds from the exec to its first
// show, or a negative value when it never reported one; cpuMs, when given,
// receives the CPU time it had used by then. The child is left running in child.
double startAndWaitShown(Child &child, const std::string &program, const std::vector<std::string> &env,
                         double *cpuMs = nullptr)
{
    const auto start = Clock::now();
    if (!child.start({program}, env))
        return -1;
    std::string line;
    while (child.readLine(line, ShowTimeout)) {
        long long shownNs = 0;
        if (std::sscanf(line.c_str(), "shown %lld", &shownNs) == 1) {
            if (cpuMs)
                *cpuMs = processCpuMs(child.pid());
            const long long startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch())
                                          .count();
            return (shownNs - startNs) / 1e6;
        }
    }
    return -1;
}

bool copyInto(const QString &from, const QDir &to)
{
    const QString target = to.filePath(QFileInfo(from).fileName());
    return QFile::copy(from, target) && QFile::setPermissions(target, QFile(from).permissions());
}

// One setting: the two programs started in turn, start-up first, then memory.
bool measure(const std::string &suffix, const std::string &program, const std::string &floor,
             const std::vector<std::string> &env, const DesktopSession *session)
{
    // Warm-up: the first start writes options.ini and fills the caches.
    for (int i = 0; i < 2; ++i) {
        for (const std::string &exe : {program, floor}) {
            Child child;
            if (startAndWaitShown(child, exe, env) < 0) {
                std::fprintf(stderr, "bench-startup: %s reported no first show\n", exe.c_str());
                return false;
            }
            if (session && i == 1) {
                // The setting is what it claims: Qt has switched accessibility on.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                if (!session->onAccessibilityBus(child.pid())) {
                    std::fprintf(stderr, "bench-startup: %s did not register with the accessibility bus\n",
                                 exe.c_str());
                    return false;
                }
            }
        }
    }

    std::vector<double> ours, minimal, oursCpu, minimalCpu;
    const int runs = 15;
    for (int i = 0; i < runs; ++i) {
        // In turn, and each one first every other round.
        const bool oursFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isOurs = (k == 0) == oursFirst;
            Child child;
            double cpuMs = 0;
            const double ms = startAndWaitShown(child, isOurs ? program : floor, env, &cpuMs);
            if (ms < 0) {
                std::fprintf(stderr, "bench-startup: a start reported no first show\n");
                return false;
            }
            (isOurs ? ours : minimal).push_back(ms);
            (isOurs ? oursCpu : minimalCpu).push_back(cpuMs);
        }
    }

    // Memory and threads, the two programs in turn again.
    std::vector<double> rss, pss, rssFloor, pssFloor, threads, threadsFloor;
    std::vector<std::string> names, namesFloor;
    for (int i = 0; i < 3; ++i) {
        for (const bool isOurs : {true, false}) {
            Child child;
            if (startAndWaitShown(child, isOurs ? program : floor, env) < 0)
                return false;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            Memory memory;
            if (!readMemory(child.pid(), memory)) {
                std::fprintf(stderr, "bench-startup: cannot read the memory figures\n");
                return false;
            }
            (isOurs ? rss : rssFloor).push_back(memory.rssMB);
            (isOurs ? pss : pssFloor).push_back(memory.pssMB);
            (isOurs ? names : namesFloor) = threadNames(child.pid());
            (isOurs ? threads : threadsFloor).push_back(double((isOurs ? names : namesFloor).size()));
        }
    }

    const auto joined = [](const std::vector<std::string> &list) {
        std::string text;
        for (const std::string &name : list)
            text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    const char *s = suffix.c_str();
    const double startup = median(ours);
    const double startupFloor = median(minimal);
    std::printf("start-up%s: %.0f ms\n", s, startup);
    std::printf("start-up-floor%s: %.0f ms\n", s, startupFloor);
    std::printf("start-up-ratio%s: %.2f\n", s, startup / startupFloor);
    std::printf("start-up-cpu%s: %.1f ms\n", s, median(oursCpu));
    std::printf("start-up-cpu-floor%s: %.1f ms\n", s, median(minimalCpu));
    std::printf("start-up-cpu-ratio%s: %.2f\n", s, median(oursCpu) / median(minimalCpu));
    std::printf("rss%s: %.1f MB\n", s, median(rss));
    std::printf("pss%s: %.1f MB\n", s, median(pss));
    std::printf("rss-floor%s: %.1f MB\n", s, median(rssFloor));
    std::printf("pss-floor%s: %.1f MB\n", s, median(pssFloor));
    std::printf("threads%s: %.0f (%s)\n", s, median(threads), joined(names).c_str());
    std::printf("threads-floor%s: %.0f (%s)\n", s, median(threadsFloor), joined(namesFloor).c_str());
    std::fflush(stdout);
    return true;
}

} // namespace

// The program measured is that of the build folder given as the only
// argument, by default the one this benchmark was built in.
int main(int argc, char **argv)
{
    Xvfb xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "bench-startup: cannot start Xvfb\n");
        return 1;
    }
    QTemporaryDir programFolder;
    QTemporaryDir runtime;
    QTemporaryDir home;
    const QDir folder(programFolder.path());
    const QString build = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(LUMBO_BUILD_DIR);
    for (const char *file : {"lumbo-timer", "lumbo-sound.so", "gong.wav", "infos.txt"}) {
        if (!copyInto(build + "/" + file, folder)) {
            std::fprintf(stderr, "bench-startup: cannot copy %s into a program folder\n", file);
            return 1;
        }
    }
    const std::string program = folder.filePath(QStringLiteral("lumbo-timer")).toStdString();
    const std::string floor = LUMBO_MINIMAL_WINDOW;
    const std::vector<std::string> env = {"DISPLAY=" + xvfb.display(), "QT_QPA_PLATFORM=xcb", "LUMBO_REPORT_SHOWN=1",
                                          "XDG_RUNTIME_DIR=" + runtime.path().toStdString()};

    // Bare: whatever the caller's environment holds, no bus and no accessibility.
    std::vector<std::string> bare = env;
    for (const char *name :
         {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"})
        bare.push_back(name);
    if (!measure("", program, floor, bare, nullptr))
        return 1;

    DesktopSession session;
    if (!session.start(xvfb.display(), home.path().toStdString()))
        return 1;
    std::vector<std::string> desktop = env;
    for (const std::string &entry : session.environment())
        desktop.push_back(entry);
    return measure("-desktop", program, floor, desktop, &session) ? 0 : 1;
}

// Start-up and memory of the real program under Xvfb, as a user starts it:
// the Release executable in a program folder of its own, its options.ini
// already there from an earlier start.
//   start-up        exec to the main window first shown (median)
//   start-up-floor  the same for a minimal Qt window program, measured in the
//                   same run, the two started in turn
//   start-up-ratio  start-up / start-up-floor
//   rss, pss        two seconds after start-up, idle (median)
//   rss-floor, pss-floor  the same for the minimal Qt window program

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
// show, or a negative value when it never reported one. The child is left
// running in child.
double startAndWaitShown(Child &child, const std::string &program, const std::vector<std::string> &env)
{
    const auto start = Clock::now();
    if (!child.start({program}, env))
        return -1;
    std::string line;
    while (child.readLine(line, ShowTimeout)) {
        long long shownNs = 0;
        if (std::sscanf(line.c_str(), "shown %lld", &shownNs) == 1) {
            const long long startNs =
                std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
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

} // namespace

int main()
{
    Xvfb xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "bench-startup: cannot start Xvfb\n");
        return 1;
    }
    QTemporaryDir programFolder;
    QTemporaryDir runtime;
    const QDir folder(programFolder.path());
    const QString build = QStringLiteral(LUMBO_BUILD_DIR);
    for (const char *file : {"lumbo-timer", "lumbo-sound.so", "gong.wav", "infos.txt"}) {
        if (!copyInto(build + "/" + file, folder)) {
            std::fprintf(stderr, "bench-startup: cannot copy %s into a program folder\n", file);
            return 1;
        }
    }
    const std::string program = folder.filePath(QStringLiteral("lumbo-timer")).toStdString();
    const std::string floor = LUMBO_MINIMAL_WINDOW;
    const std::vector<std::string> env = {"DISPLAY=" + xvfb.display(), "QT_QPA_PLATFORM=xcb",
                                          "LUMBO_REPORT_SHOWN=1",
                                          "XDG_RUNTIME_DIR=" + runtime.path().toStdString()};

    // Warm-up: the first start writes options.ini and fills the caches.
    for (int i = 0; i < 2; ++i) {
        for (const std::string &exe : {program, floor}) {
            Child child;
            if (startAndWaitShown(child, exe, env) < 0) {
                std::fprintf(stderr, "bench-startup: %s reported no first show\n", exe.c_str());
                return 1;
            }
        }
    }

    std::vector<double> ours, minimal;
    const int runs = 15;
    for (int i = 0; i < runs; ++i) {
        // In turn, and each one first every other round.
        const bool oursFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isOurs = (k == 0) == oursFirst;
            Child child;
            const double ms = startAndWaitShown(child, isOurs ? program : floor, env);
            if (ms < 0) {
                std::fprintf(stderr, "bench-startup: a start reported no first show\n");
                return 1;
            }
            (isOurs ? ours : minimal).push_back(ms);
        }
    }

    // Memory, the two programs in turn again.
    std::vector<double> rss, pss, rssFloor, pssFloor;
    for (int i = 0; i < 3; ++i) {
        for (const bool isOurs : {true, false}) {
            Child child;
            if (startAndWaitShown(child, isOurs ? program : floor, env) < 0)
                return 1;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            Memory memory;
            if (!readMemory(child.pid(), memory)) {
                std::fprintf(stderr, "bench-startup: cannot read the memory figures\n");
                return 1;
            }
            (isOurs ? rss : rssFloor).push_back(memory.rssMB);
            (isOurs ? pss : pssFloor).push_back(memory.pssMB);
        }
    }

    const double startup = median(ours);
    const double startupFloor = median(minimal);
    std::printf("start-up: %.0f ms\n", startup);
    std::printf("start-up-floor: %.0f ms\n", startupFloor);
    std::printf("start-up-ratio: %.2f\n", startup / startupFloor);
    std::printf("rss: %.1f MB\n", median(rss));
    std::printf("pss: %.1f MB\n", median(pss));
    std::printf("rss-floor: %.1f MB\n", median(rssFloor));
    std::printf("pss-floor: %.1f MB\n", median(pssFloor));
    return 0;
}

// A day of expiries, shortened: thousands of START -> expiry cycles through
// the real main window with the real sound module, the real desktop
// notification on a private bus and the test PulseAudio (see ExpirySoak),
// under the watchdog that counts the times the main thread did not answer
// for 2 s and prints every thread's backtrace then.
//   soak-expiries               cycles run
//   soak-hangs                  stalls of the main thread of 2 s or more
//   soak-anon-growth-per-1000   anonymous memory (RssAnon), kB per 1000
//                               expiries, a straight line fitted from the
//                               100th expiry on
// LUMBO_SOAK_BENCH_CYCLES changes the number of cycles (5000).
// Runs under scripts/with-test-services.

#include "ExpirySoak.h"
#include "HangWatchdog.h"
#include "PrivateBus.h"
#include "SinkCapture.h"

#include "app/Startup.h"

#include <QApplication>

#include <atomic>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (const QString why = SinkCapture::unavailableReason(); !why.isEmpty()) {
        std::fprintf(stderr, "bench-soak: %s\n", qPrintable(why));
        return 0;
    }
    if (const QString why = PrivateBus::unavailableReason(); !why.isEmpty()) {
        std::fprintf(stderr, "bench-soak: %s\n", qPrintable(why));
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareDisplayConnection(); // as the program does
    QApplication app(argc, argv);
    forgetDisplayConnectionSettings();
    const int cycles = qEnvironmentVariableIsSet("LUMBO_SOAK_BENCH_CYCLES")
        ? qEnvironmentVariableIntValue("LUMBO_SOAK_BENCH_CYCLES")
        : 5000;

    std::atomic<int> done{0};
    HangWatchdog watchdog(std::chrono::seconds(2), std::chrono::seconds(60));
    watchdog.setLastWords([&] {
        std::printf("soak-expiries: %d cycles (ended by a hang)\nsoak-hangs: %d\n", done.load(), watchdog.hangs());
        std::fflush(stdout);
    });

    ExpirySoak soak(QStringLiteral(LUMBO_SOUND_MODULE), QStringLiteral(LUMBO_GONG_WAV));
    QString error;
    if (!soak.start(&error)) {
        std::fprintf(stderr, "bench-soak: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<std::pair<int, qint64>> samples;
    for (int i = 1; i <= cycles; ++i) {
        soak.cycle();
        done = i;
        if (i % 25 == 0)
            samples.emplace_back(i, ExpirySoak::anonymousMemoryKb());
    }
    std::printf("soak-expiries: %d cycles\n", done.load());
    std::printf("soak-hangs: %d\n", watchdog.hangs());
    std::printf("soak-anon-growth-per-1000: %.1f kB\n", ExpirySoak::growthPer1000(samples, 100));
    if (!soak.reports().isEmpty())
        std::fprintf(stderr, "bench-soak: %lld errors reported, the first: %s\n",
                     static_cast<long long>(soak.reports().size()), qPrintable(soak.reports().first()));
    return 0;
}

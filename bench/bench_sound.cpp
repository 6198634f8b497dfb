// How soon the sound is heard after the countdown expires: from the expiring
// tick (called directly) through the expiry sequence and the sound output as
// the program has it (the sound module, loaded by the first sound) to the first
// loud sample at the test PulseAudio's pipe sink. Also the process's resident
// memory before and after the first sound, since the module is loaded and the
// player made only then. The first sound is measured in fresh processes, the
// later ones in this one. Runs under scripts/with-test-services.

#include "SinkCapture.h"
#include "StandInActions.h"

#include "actions/ExpirySequence.h"
#include "actions/SoundOutputLoader.h"
#include "countdown/Countdown.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Clock = SinkCapture::Clock;

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One expiry: returns the milliseconds from the tick to the first loud sample,
// or a negative value when nothing was heard within two seconds.
double oneExpiry(Countdown &countdown, SoundOutput &sound, SinkCapture &sink)
{
    sound.StopSound();                                                                      // as START does
    countdown.BtnStartClick(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")); // the tick comes from us
    const auto tick = Clock::now();
    countdown.TimerTimer();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000) {
        waitMs(5);
        const SinkCapture::Heard heard = sink.heard(tick);
        if (heard.audible)
            return std::chrono::duration<double, std::milli>(heard.firstAudible - tick).count();
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

// A fresh process each: the first sound of a run includes making the player.
struct FirstSound {
    double latencyMs = -1;
    double rssBefore = -1;
    double rssAfter = -1;
};

FirstSound firstSoundInChild(const QString &program)
{
    QProcess child;
    child.start(program, {QStringLiteral("--first-sound")});
    FirstSound result;
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return result;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 3) {
        result.latencyMs = fields[0].toDouble();
        result.rssBefore = fields[1].toDouble();
        result.rssAfter = fields[2].toDouble();
    }
    return result;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (const QString why = SinkCapture::unavailableReason(); !why.isEmpty()) {
        std::fprintf(stderr, "bench-sound: %s\n", qPrintable(why));
        return 0;
    }
    const bool firstSoundOnly = app.arguments().contains(QStringLiteral("--first-sound"));
    const QString gong = QStringLiteral(LUMBO_GONG_WAV);

    SinkCapture sink;
    QString error;
    if (!sink.start(&error)) {
        std::fprintf(stderr, "bench-sound: %s\n", qPrintable(error));
        return 1;
    }
    SoundOutputLoader sound(QStringLiteral(LUMBO_SOUND_MODULE));
    // Only the sound box is ticked; the other services are never reached.
    StandInControls controls;
    controls.ticked[ExpiryStep::Sound] = true;
    controls.texts[ExpiryText::SoundFile] = gong;
    StandInExpiryServices standIns;
    const ExpiryServices services = standIns.expiryServices({.sound = &sound});
    Countdown countdown;
    QObject::connect(&countdown, &Countdown::expired, [&] { DoActions(controls, services); });
    waitMs(300); // let the sink's backlog go by

    if (firstSoundOnly) {
        const double rssBefore = residentMegabytes();
        const double first = oneExpiry(countdown, sound, sink);
        waitMs(300);
        const double rssAfter = residentMegabytes();
        sound.StopSound();
        std::printf("%.1f %.1f %.1f\n", first, rssBefore, rssAfter);
        return first < 0 ? 1 : 0;
    }

    std::vector<double> firsts, before, after;
    for (int run = 0; run < 5; ++run) {
        const FirstSound first = firstSoundInChild(QCoreApplication::applicationFilePath());
        if (first.latencyMs >= 0) {
            firsts.push_back(first.latencyMs);
            before.push_back(first.rssBefore);
            after.push_back(first.rssAfter);
        }
        waitMs(300);
    }

    // Once the player exists.
    oneExpiry(countdown, sound, sink);
    std::vector<double> later;
    for (int run = 0; run < 15; ++run) {
        sound.StopSound();
        waitMs(400); // silence again at the sink
        const double latency = oneExpiry(countdown, sound, sink);
        if (latency >= 0)
            later.push_back(latency);
        waitMs(300);
    }
    sound.StopSound();

    if (firsts.empty() || later.size() < 15) {
        std::fprintf(stderr, "bench-sound: the sound did not always reach the sink\n");
        return 1;
    }
    std::printf("sound-latency-first: %.0f ms\n", median(firsts));
    std::printf("sound-latency: %.0f ms\n", median(later));
    std::printf("rss-before-sound: %.1f MB\n", median(before));
    std::printf("rss-after-sound: %.1f MB\n", median(after));
    return 0;
}

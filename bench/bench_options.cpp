// Times a complete save (thirteen key writes and the flush) and a complete
// load of a 1 KB options file, and a load of a 100 MB one; prints medians.

#include "settings/UFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void(int)> &work)
{
    std::vector<double> times;
    times.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work(i);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[size_t(runs / 2)];
}

TOptions sample(int variant)
{
    TOptions o;
    o.Name = kOptionsName;
    o.Stunden = variant;
    o.Minuten = 20 + variant;
    o.Sekunden = 30;
    o.isSound = true;
    o.SoundFile = QStringLiteral("/home/benutzer/Klänge/gong.wav");
    o.isProgStarten = variant % 2 == 1;
    o.ProgName = QStringLiteral("/usr/bin/notify-send");
    o.ProgParameter = QStringLiteral("--urgency=critical \"Zeit ist um\"");
    o.isTextAusgeben = true;
    o.Text = variant % 2 ? QStringLiteral("Der Tee ist fertig!") : QStringLiteral("Pause vorbei");
    return o;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("options.ini"));

    // About 1 KB: the thirteen keys, a comment and another program's section.
    QByteArray other = "; Von Hand ergänzt\r\n[Fenster]\r\n";
    for (int i = 0; other.size() < 700; ++i)
        other += "Eintrag" + QByteArray::number(i) + "=Wert " + QByteArray::number(i * 37) + "\r\n";
    if (!writeFile(path, other))
        return 1;
    SaveOptions(sample(0), path);

    const double save = medianMs(1001, [&](int i) { SaveOptions(sample(i % 2), path); });
    TOptions loaded;
    const double load = medianMs(2001, [&](int) { LoadOptions(path, QStringLiteral("gong.wav"), loaded); });

    // A hostile file: 100 MB of short lines that are no keys of ours.
    const QString big = dir.filePath(QStringLiteral("big.ini"));
    QByteArray line = "[Options]\r\n";
    QByteArray junk;
    junk.reserve(100 * 1024 * 1024);
    junk += line;
    while (junk.size() < 100 * 1024 * 1024)
        junk += "k=v\n";
    if (!writeFile(big, junk))
        return 1;
    junk.clear();
    const double loadBig = medianMs(5, [&](int) { LoadOptions(big, QStringLiteral("gong.wav"), loaded); });

    std::printf("options-save: %.2f ms\n", save);
    std::printf("options-load: %.3f ms\n", load);
    std::printf("options-load-100mb: %.0f ms\n", loadBig);
    return 0;
}

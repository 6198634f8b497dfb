// Times a complete save (a write for each key and the flush) and a complete
// load of a 1 KB options file, and a load of a 100 MB one; prints medians.
// The floor of a save is one bare durable replacement of the same file:
// write a temporary file, fsync it, rename it over the file, fsync the
// folder. Saves and floor runs alternate, so both see the same disk.
// An unchanged save (the values the file already holds, as at every start)
// writes nothing; its time is printed beside them.

#include "settings/UFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// The bare durable replacement a save cannot beat.
void replaceDurably(const QByteArray &folder, const QByteArray &path, const QByteArray &bytes)
{
    const QByteArray temp = path + ".floor-tmp";
    const int fd = open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || fsync(fd) != 0)
        std::abort();
    close(fd);
    if (rename(temp.constData(), path.constData()) != 0)
        std::abort();
    const int folderFd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(folderFd);
    close(folderFd);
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

    // About 1 KB: every key, a comment and another program's section.
    QByteArray other = "; Von Hand ergänzt\r\n[Fenster]\r\n";
    for (int i = 0; other.size() < 700; ++i)
        other += "Eintrag" + QByteArray::number(i) + "=Wert " + QByteArray::number(i * 37) + "\r\n";
    if (!writeFile(path, other))
        return 1;
    SaveOptions(sample(0), path);

    // The floor replaces a copy of the saved file, beside it.
    const QString floorPath = dir.filePath(QStringLiteral("floor.ini"));
    QFile saved(path);
    if (!saved.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray savedBytes = saved.readAll();
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray floorNative = QFile::encodeName(floorPath);
    // Even runs save, odd runs replace; each median over its own runs.
    std::vector<double> saveTimes, floorTimes;
    for (int i = 0; i < 2002; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (i % 2 == 0)
            SaveOptions(sample(i / 2 % 2), path);
        else
            replaceDurably(folder, floorNative, savedBytes);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        (i % 2 == 0 ? saveTimes : floorTimes).push_back(ms);
    }
    const auto median = [](std::vector<double> &times) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    };
    const double save = median(saveTimes);
    const double floor = median(floorTimes);
    SaveOptions(sample(0), path);
    const double unchanged = medianMs(2001, [&](int) { SaveOptions(sample(0), path); });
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
    std::printf("options-save-floor: %.2f ms\n", floor);
    std::printf("options-save-ratio: %.2f\n", save / floor);
    std::printf("options-save-unchanged: %.3f ms\n", unchanged);
    std::printf("options-load: %.3f ms\n", load);
    std::printf("options-load-100mb: %.0f ms\n", loadBig);
    return 0;
}

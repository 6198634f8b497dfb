/*
 * Makes sound files for the tests in two ways. WAV files are put together in memory, header and
 * samples, and go to disk through writeFile in one piece; compressed formats come from a
 * gst-launch-1.0 child process that writes the file itself. The first way reports failure as
 * false, the second as a text.
 */
#include "TestSounds.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>

namespace TestSounds {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeToneWav(const QString &path, double frequencyHz, double seconds, int rate)
{
    // The cast drops a part frame: 0.5 s at 44100 Hz gives 22050 frames, hence 44100 bytes of
    // samples.
    const quint32 frames = quint32(seconds * rate);
    QByteArray data(qsizetype(frames) * 2, Qt::Uninitialized);
    for (quint32 i = 0; i < frames; ++i) {
        // The factor 0.6 keeps the peaks near 19660, well inside the range of qint16.
        const double v = 0.6 * std::sin(2 * M_PI * frequencyHz * i / rate);
        qToLittleEndian<qint16>(qint16(std::lround(v * 32767)), data.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    // Counts all bytes after this field: "WAVE" 4, the format chunk 8 + 16, the data chunk's
    // header 8, then the samples.
    u32(36 + quint32(data.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(rate));
    // Bytes per second: one channel of two bytes, so 88200 at 44100 Hz. The next two fields are
    // bytes per frame and bits per sample.
    u32(quint32(rate) * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(data.size()));
    wav.append(data);
    return writeFile(path, wav);
}

QString encodeTone(const QString &path, double frequencyHz, double seconds)
{
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (launcher.isEmpty())
        return QStringLiteral("harness: gst-launch-1.0 is not installed (gstreamer1.0-tools)");

    const QString suffix = QFileInfo(path).suffix().toLower();
    QStringList encoder;
    if (suffix == u"mp3")
        encoder = {QStringLiteral("lamemp3enc")};
    else if (suffix == u"wma")
        encoder = {QStringLiteral("avenc_wmav2"), QStringLiteral("!"), QStringLiteral("avmux_asf")};
    else if (suffix == u"ogg")
        encoder = {QStringLiteral("vorbisenc"), QStringLiteral("!"), QStringLiteral("oggmux")};
    else if (suffix == u"flac")
        encoder = {QStringLiteral("flacenc")};
    else
        return QStringLiteral("harness: no encoder for .%1").arg(suffix);

    // The length is rounded to whole buffers: 0.25 s becomes 25 of them. The rate in the pipeline
    // must stay 44100 for this to hold.
    const int buffers = int(std::lround(seconds * 100)); // 441 samples each = 10 ms
    QStringList arguments = {QStringLiteral("-q"),
                             QStringLiteral("audiotestsrc"),
                             QStringLiteral("wave=sine"),
                             QStringLiteral("freq=%1").arg(frequencyHz),
                             QStringLiteral("volume=0.6"),
                             QStringLiteral("samplesperbuffer=441"),
                             QStringLiteral("num-buffers=%1").arg(buffers),
                             QStringLiteral("!"),
                             QStringLiteral("audio/x-raw,rate=44100,channels=1"),
                             QStringLiteral("!"),
                             QStringLiteral("audioconvert"),
                             QStringLiteral("!")};
    arguments += encoder;
    arguments += {QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + path};

    QProcess gst;
    // Errors arrive on stderr; merged, they end up in the readAll() of the failure text below.
    gst.setProcessChannelMode(QProcess::MergedChannels);
    gst.start(launcher, arguments);
    // Also false when the launcher could not be started, not just after 30 seconds.
    if (!gst.waitForFinished(30000))
        return QStringLiteral("harness: gst-launch-1.0 did not finish");
    // QFileInfo gives size 0 for a missing file too, so a run that ends well but leaves nothing
    // behind still counts as failed.
    if (gst.exitStatus() != QProcess::NormalExit || gst.exitCode() != 0 || QFileInfo(path).size() == 0)
        return QStringLiteral("harness: gst-launch-1.0 failed: ") + QString::fromLocal8Bit(gst.readAll());
    return QString();
}

} // namespace TestSounds

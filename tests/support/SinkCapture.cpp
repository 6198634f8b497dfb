/*
 * Records 16-bit audio from a FIFO on a reader thread and analyses it on request. The reader keeps
 * the first channel of each frame and notes when each block arrived; heard() turns those arrivals
 * into a time for any frame, marks the loud windows and derives span, gaps, peak and pitch from
 * them. Frames and blocks are shared under one mutex, so heard() may run while recording goes on.
 * stop() joins the reader before it closes the descriptor that the reader polls.
 */
#include "SinkCapture.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

QString SinkCapture::unavailableReason()
{
    const QString fifo = qEnvironmentVariable("LUMBO_TEST_SINK_FIFO");
    if (fifo.isEmpty())
        return QStringLiteral("no test audio sink: run under scripts/with-test-services (make test)");
    if (!QFileInfo::exists(fifo))
        return QStringLiteral("the test audio sink's FIFO %1 is gone").arg(fifo);
    return QString();
}

SinkCapture::SinkCapture() : m_fifoPath(qEnvironmentVariable("LUMBO_TEST_SINK_FIFO"))
{
    // "s16le:44100:2"
    const QStringList format = qEnvironmentVariable("LUMBO_TEST_SINK_FORMAT").split(u':');
    // Anything but three fields keeps the defaults of 44100 Hz and two channels.
    if (format.size() == 3) {
        m_rate = format[1].toInt();
        m_channels = format[2].toInt();
    }
}

SinkCapture::~SinkCapture()
{
    stop();
}

bool SinkCapture::start(QString *error)
{
    // Without O_NONBLOCK the open would wait for a writer, and the loop that empties the FIFO
    // would block once nothing is left.
    m_fd = ::open(QFile::encodeName(m_fifoPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        if (error)
            *error = QStringLiteral("harness: cannot open the test sink's FIFO %1: %2")
                         .arg(m_fifoPath, qt_error_string(errno));
        return false;
    }
    char scrap[65536];
    // Old audio left in the FIFO would otherwise get arrival times from this recording.
    while (::read(m_fd, scrap, sizeof scrap) > 0) { }
    m_stop = false;
    m_started = Clock::now();
    m_reader = std::thread([this] { readLoop(); });
    return true;
}

void SinkCapture::stop()
{
    m_stop = true;
    if (m_reader.joinable()) {
        m_reader.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - m_started).count();
        if (seconds >= 1.0 && m_frames.empty())
            qWarning("harness: the test sink recorded nothing in %.1f s: the test PulseAudio plays nothing at all "
                     "(its log follows the failed test)",
                     seconds);
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void SinkCapture::readLoop()
{
    const int frameBytes = 2 * m_channels;
    char buffer[16384];
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        // The 20 ms limit bounds how long an idle reader takes to notice m_stop.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        const auto now = Clock::now();
        if (n <= 0)
            continue;
        std::lock_guard lock(m_mutex);
        // A read may end inside a frame. With two channels a frame has 4 bytes, so 10 bytes give
        // two frames and leave 2 bytes for the next read.
        m_partial.append(buffer, n);
        const qsizetype frames = m_partial.size() / frameBytes;
        if (frames == 0)
            continue;
        // Noted before the frames are appended, while the size is still the index of this block's
        // first frame.
        m_blocks.push_back({now, qsizetype(m_frames.size())});
        const auto *bytes = reinterpret_cast<const unsigned char *>(m_partial.constData());
        for (qsizetype f = 0; f < frames; ++f) {
            const unsigned char *frame = bytes + f * frameBytes;
            // The low byte comes first: 0x34 0x12 becomes 0x1234.
            m_frames.push_back(qint16(quint16(frame[0]) | (quint16(frame[1]) << 8)));
        }
        m_partial.remove(0, frames * frameBytes);
    }
}

SinkCapture::Heard SinkCapture::heard(std::optional<Clock::time_point> from, std::optional<Clock::time_point> to,
                                      double threshold) const
{
    std::lock_guard lock(m_mutex);
    Heard result;
    if (m_blocks.empty())
        return result;

    // The sink writes in real time, so the last frame of a block left it when
    // the block arrived and every earlier one a frame period before the next.
    const auto framePeriod = std::chrono::duration<double>(1.0 / m_rate);
    // Finds the first block that starts after the frame; the one before it holds the frame. With
    // blocks starting at 0 and 441 and a rate of 44100, frame 0 lies 440 periods, about 9.98 ms,
    // before the first block's arrival.
    auto timeOf = [&](qsizetype frame) {
        auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), frame,
                                   [](qsizetype f, const Block &b) { return f < b.firstFrame; });
        const qsizetype next = it == m_blocks.end() ? qsizetype(m_frames.size()) : it->firstFrame;
        const Block &block = *(it - 1);
        const auto lastOfBlockArrived = block.arrived;
        return lastOfBlockArrived - std::chrono::duration_cast<Clock::duration>(framePeriod * double(next - 1 - frame));
    };

    const qsizetype window = m_rate / 100;
    const double loud = threshold * 32768.0;
    std::vector<qsizetype> loudWindows;
    // Windows do not overlap, and an incomplete one at the end is left out. At 44100 Hz each has
    // 441 frames.
    for (qsizetype start = 0; start + window <= qsizetype(m_frames.size()); start += window) {
        const auto t = timeOf(start);
        // The start of a window alone decides whether it belongs to the range, so the last one may
        // reach past its end.
        if ((from && t < *from) || (to && t > *to))
            continue;
        double sum = 0;
        for (qsizetype i = start; i < start + window; ++i)
            sum += double(m_frames[i]) * m_frames[i];
        if (std::sqrt(sum / window) > loud)
            loudWindows.push_back(start);
    }
    if (loudWindows.empty())
        return result;

    const qsizetype first = loudWindows.front();
    const qsizetype last = loudWindows.back() + window - 1;
    result.audible = true;
    result.firstAudible = timeOf(first);
    result.lastAudible = timeOf(last);
    result.audibleSeconds = double(last - first + 1) / m_rate;
    // Adjacent windows add 0. Starts at 0 and 1323 with a window of 441 leave 882 quiet frames,
    // 0.02 s.
    for (size_t i = 1; i < loudWindows.size(); ++i)
        result.longestGapSeconds = std::max(result.longestGapSeconds,
                                            double(loudWindows[i] - loudWindows[i - 1] - window) / m_rate);
    // Zero crossings with a little hysteresis, so noise near zero does not
    // count; only in loud windows, so that a gap does not lower the pitch.
    const double hysteresis = loud / 2;
    int crossings = 0;
    double peak = 0;
    int sign = 0;
    qsizetype previousEnd = -1;
    for (const qsizetype start : loudWindows) {
        if (start != previousEnd)
            sign = 0; // after a gap the count starts afresh
        previousEnd = start + window;
        for (qsizetype i = start; i < start + window; ++i) {
            const double v = m_frames[i];
            peak = std::max(peak, std::abs(v) / 32768.0);
            // Samples within the band give 0 and leave the last sign standing. At the default
            // threshold a swing must pass 163.84 on both sides to count.
            const int s = v > hysteresis ? 1 : (v < -hysteresis ? -1 : 0);
            if (s != 0 && sign != 0 && s != sign)
                ++crossings;
            if (s != 0)
                sign = s;
        }
    }
    result.peak = peak;
    // A tone crosses zero twice a period: 88 crossings in ten windows, 0.1 s, give 440 Hz.
    result.frequencyHz = crossings / (2.0 * double(loudWindows.size() * window) / m_rate);
    return result;
}

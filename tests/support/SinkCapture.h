#pragma once
// Reads what the test PulseAudio's pipe sink plays (raw signed 16-bit
// little-endian frames from a FIFO) on a thread of its own, with the time each
// block arrived, so a test can tell whether, when, how long and at what pitch
// something was heard. The FIFO and its format come from the environment that
// scripts/with-test-services sets up.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class SinkCapture {
public:
    using Clock = std::chrono::steady_clock;

    // Why the sink cannot be used here, or an empty string when it can.
    static QString unavailableReason();

    SinkCapture();
    ~SinkCapture();
    SinkCapture(const SinkCapture &) = delete;
    SinkCapture &operator=(const SinkCapture &) = delete;

    // Opens the FIFO, throws away what piled up while nobody read, and starts
    // recording. False (with the reason in *error) when the FIFO cannot be opened.
    bool start(QString *error = nullptr);
    // Stops recording. The sink writes all the time, silence too, so a
    // recording of a second or more that holds nothing is the harness's
    // fault, not the program's: it is reported as a warning "harness: ...".
    void stop();

    struct Heard {
        bool audible = false;
        Clock::time_point firstAudible; // when the first loud sample left the sink
        Clock::time_point lastAudible;  // when the last loud sample left it
        double audibleSeconds = 0;      // from the first to the last loud window
        double frequencyHz = 0;         // from the zero crossings in the loud windows
        double peak = 0;                // 0..1
        double longestGapSeconds = 0;   // the longest quiet stretch between the first and the last
    };
    // Analyses what was recorded between from and to (the whole recording by
    // default). A 10 ms window counts as loud when its RMS exceeds threshold
    // (0..1 of full scale).
    Heard heard(std::optional<Clock::time_point> from = std::nullopt,
                std::optional<Clock::time_point> to = std::nullopt, double threshold = 0.01) const;

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }

private:
    struct Block {
        Clock::time_point arrived;
        qsizetype firstFrame; // index of its first frame in m_frames
    };
    void readLoop();

    QString m_fifoPath;
    int m_rate = 44100;
    int m_channels = 2;
    int m_fd = -1;
    Clock::time_point m_started;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;

    mutable std::mutex m_mutex;
    std::vector<qint16> m_frames; // first channel only
    std::vector<Block> m_blocks;
    QByteArray m_partial; // bytes of an incomplete frame
};

#pragma once
// Watches that the main thread keeps answering: a timer of the main thread
// marks each turn of its event loop, and a thread of its own checks the mark.
// When the main thread has not answered for the limit, it takes the stack of
// every thread with gdb (or eu-stack) and writes them to standard error; a
// main thread that never answers again ends the process, so a hung test fails
// with the backtraces in its output instead of running into its time-out.

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class HangWatchdog : public QObject {
public:
    // limit: how long the main thread may stay silent; giveUp: how long a
    // stall may last before the process is ended (exit code 3).
    explicit HangWatchdog(std::chrono::milliseconds limit = std::chrono::seconds(2),
                          std::chrono::milliseconds giveUp = std::chrono::seconds(20));
    ~HangWatchdog() override;

    // Stalls longer than the limit so far; each is counted once.
    int hangs() const { return m_hangs.load(); }
    // Called on the watchdog's thread just before it ends the process.
    void setLastWords(std::function<void()> lastWords) { m_lastWords = std::move(lastWords); }

    // Every thread's backtrace of this process, as gdb or eu-stack prints it.
    static QByteArray allThreadBacktraces();

private:
    void watch();

    std::chrono::milliseconds m_limit;
    std::chrono::milliseconds m_giveUp;
    QTimer m_beat;
    std::atomic<std::chrono::steady_clock::rep> m_lastBeat;
    std::atomic<int> m_hangs{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::function<void()> m_lastWords;
    std::thread m_thread;
};

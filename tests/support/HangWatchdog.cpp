/*
 * Detects a stalled event loop by the age of a time stamp. A QTimer renews the stamp on the thread
 * that created the object, and a second thread compares it with the steady clock about ten times a
 * second. The stamp is atomic, so neither thread needs a lock for it. A stall is reported once
 * and, if it reaches the give-up time, ends the process.
 */
#include "HangWatchdog.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

QByteArray runCommand(const QByteArray &command)
{
    QByteArray output;
    FILE *pipe = ::popen(command.constData(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, qsizetype(read));
    ::pclose(pipe);
    return output;
}

} // namespace

HangWatchdog::HangWatchdog(std::chrono::milliseconds limit, std::chrono::milliseconds giveUp)
    : m_limit(limit), m_giveUp(giveUp), m_lastBeat(Clock::now().time_since_epoch().count())
{
    // The debugger attaches to this process from a child, which Yama's
    // ptrace scope 1 allows only when the process says so.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    m_beat.setInterval(50);
    connect(&m_beat, &QTimer::timeout, this, [this] { m_lastBeat = Clock::now().time_since_epoch().count(); });
    m_beat.start();
    m_thread = std::thread([this] { watch(); });
}

HangWatchdog::~HangWatchdog()
{
    {
        // Set under the mutex, so the change cannot fall between the watcher's test of the flag
        // and its going to sleep, where the notification would be lost.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

QByteArray HangWatchdog::allThreadBacktraces()
{
    const QByteArray pid = QByteArray::number(::getpid());
    QByteArray trace = runCommand("gdb -nx -batch -iex 'set debuginfod enabled off' -p " + pid
                                  + " -ex 'thread apply all bt' 2>&1");
    // No thread heading means that gdb gave no stacks, for instance because it is not installed;
    // its message stays in front of what eu-stack prints.
    if (!trace.contains("Thread "))
        trace += runCommand("eu-stack -p " + pid + " 2>&1");
    return trace;
}

void HangWatchdog::watch()
{
    bool inStall = false;
    std::unique_lock lock(m_mutex);
    // The wait gives false after 100 ms without a stop request, which runs one check, and true
    // ends the thread.
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; })) {
        const auto silent = Clock::now() - Clock::time_point(Clock::duration(m_lastBeat.load()));
        if (silent < m_limit) {
            inStall = false;
            continue;
        }
        if (!inStall) {
            inStall = true;
            ++m_hangs;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(silent).count();
            std::fprintf(stderr, "HangWatchdog: the main thread has not answered for %lld ms; every thread:\n%s\n",
                         static_cast<long long>(ms), allThreadBacktraces().constData());
            std::fflush(stderr);
        }
        if (silent >= m_giveUp) {
            std::fprintf(stderr, "HangWatchdog: the main thread still does not answer; ending the process\n");
            std::fflush(stderr);
            if (m_lastWords)
                m_lastWords();
            // Skips destructors and exit handlers, which could wait for the blocked main thread.
            std::_Exit(3);
        }
    }
}

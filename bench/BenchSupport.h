#pragma once
// Helpers of the benchmarks that run real windows: a private Xvfb server,
// child processes with their standard output in a pipe, and the kernel's
// figures of a process (memory, CPU time, how often it ran).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values);

// An Xvfb server of its own on a free display, stopped with the object.
class Xvfb {
public:
    Xvfb() = default;
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    bool start();                 // false when Xvfb cannot be started
    std::string display() const { return ":" + std::to_string(m_display); }

private:
    pid_t m_pid = -1;
    int m_display = -1;
};

// A started child process whose standard output can be read line by line.
class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // Starts argv[0] (searched in PATH) with the given extra environment
    // entries ("NAME=value") on top of this process's own; standard error
    // goes to /dev/null.
    bool start(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv = {});
    // The next line of its output, without the line end; false after the
    // timeout or at the end of its output.
    bool readLine(std::string &line, std::chrono::milliseconds timeout);
    void stop(); // SIGTERM, then SIGKILL if it lingers, and reaped
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

struct Memory {
    double rssMB = 0;
    double pssMB = 0;
};
// Resident set size and proportional set size from /proc/<pid>/smaps_rollup.
bool readMemory(pid_t pid, Memory &memory);

// CPU time and voluntary context switches (each one a sleep that ends in a
// wakeup) from getrusage(): of the whole process, threads that have ended
// included, or of the calling thread alone.
struct Usage {
    double cpuMs = 0;
    long long wakeups = 0;
};
Usage processUsage();
Usage threadUsage();
Usage operator-(const Usage &a, const Usage &b);

} // namespace bench

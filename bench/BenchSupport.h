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

    bool start(); // false when Xvfb cannot be started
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
    // entries ("NAME=value") on top of this process's own; an entry "NAME"
    // without a value removes that variable. Standard error goes to /dev/null.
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

// A desktop login's services, as GNOME and Plasma start them, for one
// benchmark: a private session bus, the accessibility bus of at-spi-bus-launcher
// with accessibility switched on (org.a11y.Status IsEnabled, as a desktop's
// accessibility setting does), and a HOME of its own. Stopped with the object.
class DesktopSession {
public:
    DesktopSession() = default;
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // display: the X display the launcher announces the accessibility bus on.
    // False, with the reason on standard error, when a part cannot be started.
    bool start(const std::string &display, const std::string &home);
    // The entries a program started in the session gets.
    std::vector<std::string> environment() const;
    // Whether the process pid holds a connection to the accessibility bus,
    // which Qt opens only when it has switched its accessibility on.
    bool onAccessibilityBus(pid_t pid) const;

private:
    pid_t m_bus = -1;
    pid_t m_launcher = -1;
    std::string m_address;
    std::string m_a11yAddress;
    std::string m_home;
};

// The output of a command run to its end (argv[0] searched in PATH), with
// extra environment entries; empty when it cannot be started.
std::string commandOutput(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv = {});

// CPU time of all threads of a running process so far, in milliseconds, from
// /proc/<pid>/task/*/schedstat (nanosecond resolution).
double processCpuMs(pid_t pid);

// The threads of a process: their names, from /proc/<pid>/task/*/comm.
std::vector<std::string> threadNames(pid_t pid);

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

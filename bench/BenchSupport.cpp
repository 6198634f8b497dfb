/*
 * Starts the helper processes of the benchmarks and reads the kernel's figures about processes.
 * Each start goes through spawnWithPipe, which hands back the read end of a pipe; long-running
 * processes are ended by reap. A desktop session depends on order: the bus must give its address
 * before the accessibility launcher starts, and the launcher must answer before accessibility is
 * switched on and checked. The measuring functions keep no state, so a caller takes two readings
 * and subtracts them.
 */
#include "BenchSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char **environ;

namespace bench {

// Takes a copy, as sorting reorders the values. An even count averages the middle two: 10, 1, 3, 2
// sorts to 1, 2, 3, 10 and gives 2.5. No values give 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

namespace {

// Polls for the exit up to 100 times, 20 ms apart, so a process has about two seconds to end on
// SIGTERM before SIGKILL. The wait also collects the exit status; otherwise a zombie would remain.
void reap(pid_t pid)
{
    // -1 marks a process that was never started; passed to kill, it would signal every process
    // this one may signal.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::vector<std::string> environmentWith(const std::vector<std::string> &extra)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        // Compares up to and including the equals sign, so "HOME=/tmp" replaces HOME but leaves a
        // variable such as HOMEPAGE alone.
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string &x) {
            return x == name || x.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced)
            env.push_back(entry);
    }
    for (const std::string &x : extra) {
        if (x.find('=') != std::string::npos) // a name alone only removes
            env.push_back(x);
    }
    return env;
}

// The result points into the given strings, which must outlive it and stay unchanged. The closing
// null pointer is how the exec family finds the end of a list.
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> result;
    for (std::string &s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Starts args[0] (searched in PATH) with the environment env, the write end of
// a new pipe as its descriptor pipeFd and /dev/null as each of nullFds.
// Returns the pipe's read end, or -1 (pid -1) when the start failed.
int spawnWithPipe(std::vector<std::string> args, std::vector<std::string> env, int pipeFd,
                  std::initializer_list<int> nullFds, pid_t &pid)
{
    pid = -1;
    int fds[2];
    // Close-on-exec keeps both original ends out of the started program. The duplicate made on
    // pipeFd does not inherit that flag and so stays open there.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], pipeFd);
    for (int fd : nullFds)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv = pointers(args);
    std::vector<char *> envp = pointers(env);
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child must hold the only write end: with this copy open, reading would never reach the
    // end of the output.
    close(fds[1]);
    if (rc != 0) {
        pid = -1;
        close(fds[0]);
        return -1;
    }
    return fds[0];
}

} // namespace

Xvfb::~Xvfb()
{
    reap(m_pid);
}

bool Xvfb::start()
{
    // Xvfb picks a free display itself and writes its number to fd 3.
    const int out = spawnWithPipe({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                                  environmentWith({}), 3, {1, 2}, m_pid);
    if (out < 0)
        return false;
    std::string number;
    pollfd p{out, POLLIN, 0};
    // Output may arrive in pieces, so reading goes on until the line end is there. The 10 seconds
    // apply to each wait, not to the whole loop.
    while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buffer[32];
        const ssize_t n = read(out, buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, size_t(n));
    }
    close(out);
    if (number.find('\n') == std::string::npos)
        return false;
    // stoi stops at the line end: "99\n" becomes 99, and display() then gives ":99".
    m_display = std::stoi(number);
    return true;
}

Child::~Child()
{
    stop();
}

bool Child::start(const std::vector<std::string> &args, const std::vector<std::string> &extraEnv)
{
    m_out = spawnWithPipe(args, environmentWith(extraEnv), 1, {2}, m_pid);
    if (m_out < 0)
        return false;
    // Drops what an earlier child left unread, so its lines cannot pass for the new one's.
    m_buffer.clear();
    return true;
}

// Serves the buffer first, so a line already received is returned even with a timeout of 0. One
// read may bring several lines, and the rest waits for later calls. Text without a line end stays
// in the buffer and is not returned, even when the output has ended.
bool Child::readLine(std::string &line, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return true;
        }
        // Counted from one fixed deadline, so output that trickles in without a line end cannot
        // prolong the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (m_out < 0 || left.count() <= 0)
            return false;
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0)
            return false;
        char buffer[256];
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_buffer.append(buffer, size_t(n));
    }
}

void Child::stop()
{
    // The pipe stays open until the child has gone, so a last write during its shutdown does not
    // meet a closed pipe. Resetting both members makes a second call, such as the destructor's, do
    // nothing.
    reap(m_pid);
    m_pid = -1;
    if (m_out >= 0)
        close(m_out);
    m_out = -1;
}

std::string commandOutput(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv)
{
    pid_t pid = -1;
    const int out = spawnWithPipe(argv, environmentWith(extraEnv), 1, {2}, pid);
    if (out < 0)
        return {};
    std::string text;
    char buffer[4096];
    // Reads to the end before waiting: a command with more output than the pipe holds would block
    // on writing and never exit. There is no timeout, and the exit status is not passed on.
    for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(out);
    waitpid(pid, nullptr, 0);
    return text;
}

namespace {

// The first quoted string of dbus-send's reply: string "value".
std::string quotedReply(const std::string &reply)
{
    const size_t start = reply.find("string \"");
    if (start == std::string::npos)
        return {};
    // Skips the 8 characters of the search text, up to and including the opening quote.
    const size_t from = start + 8;
    const size_t end = reply.find('"', from);
    return end == std::string::npos ? std::string() : reply.substr(from, end - from);
}

} // namespace

DesktopSession::~DesktopSession()
{
    reap(m_launcher); // ends its accessibility bus with it
    reap(m_bus);
}

bool DesktopSession::start(const std::string &display, const std::string &home)
{
    m_home = home;
    // The session bus prints its address to fd 3.
    const int out = spawnWithPipe({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"},
                                  environmentWith({}), 3, {1, 2}, m_bus);
    if (out < 0) {
        std::fprintf(stderr, "bench: cannot start dbus-daemon\n");
        return false;
    }
    pollfd p{out, POLLIN, 0};
    while (m_address.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buffer[256];
        const ssize_t n = read(out, buffer, sizeof buffer);
        if (n <= 0)
            break;
        m_address.append(buffer, size_t(n));
    }
    close(out);
    if (m_address.find('\n') == std::string::npos) {
        std::fprintf(stderr, "bench: dbus-daemon gave no address\n");
        return false;
    }
    // Only the address itself may go into the environment entries below, without its line end.
    m_address.erase(m_address.find('\n'));

    // The last entry is a bare name: it removes an inherited accessibility bus address, which
    // would lead to the user's own desktop instead of this session.
    const std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS=" + m_address, "DISPLAY=" + display,
                                          "HOME=" + m_home, "AT_SPI_BUS_ADDRESS"};
    pid_t launcher = -1;
    const int launcherOut = spawnWithPipe({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
                                          environmentWith(env), 1, {2}, launcher);
    if (launcherOut < 0) {
        std::fprintf(stderr, "bench: cannot start at-spi-bus-launcher\n");
        return false;
    }
    close(launcherOut);
    m_launcher = launcher;

    const std::vector<std::string> ask = {"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                          "/org/a11y/bus"};
    // The launcher needs time to come up, so the question is repeated up to 200 times with 50 ms
    // between tries, about 10 seconds plus the calls themselves. A failed call gives an empty text
    // and counts as no answer yet.
    for (int i = 0; i < 200 && m_a11yAddress.empty(); ++i) {
        std::vector<std::string> call = ask;
        call.push_back("org.a11y.Bus.GetAddress");
        m_a11yAddress = quotedReply(commandOutput(call, env));
        if (m_a11yAddress.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (m_a11yAddress.empty()) {
        std::fprintf(stderr, "bench: the accessibility bus did not come up\n");
        return false;
    }
    // Accessibility on, as the desktop's setting (or a screen reader) switches it.
    std::vector<std::string> enable = ask;
    for (const char *arg :
         {"org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true"})
        enable.push_back(arg);
    commandOutput(enable, env);
    std::vector<std::string> check = ask;
    for (const char *arg : {"org.freedesktop.DBus.Properties.Get", "string:org.a11y.Status", "string:IsEnabled"})
        check.push_back(arg);
    // commandOutput does not tell whether the setting was accepted, so the value is read back.
    if (commandOutput(check, env).find("boolean true") == std::string::npos) {
        std::fprintf(stderr, "bench: accessibility could not be switched on\n");
        return false;
    }
    return true;
}

// Meaningful after a successful start. The bare names remove inherited variables that could
// influence Qt's accessibility from outside the session. DISPLAY is not included, so the caller
// adds it where needed.
std::vector<std::string> DesktopSession::environment() const
{
    return {"DBUS_SESSION_BUS_ADDRESS=" + m_address, "HOME=" + m_home, "AT_SPI_BUS_ADDRESS",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"};
}

bool DesktopSession::onAccessibilityBus(pid_t pid) const
{
    const std::string names = commandOutput({"dbus-send", "--bus=" + m_a11yAddress, "--print-reply",
                                             "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                             "org.freedesktop.DBus.ListNames"});
    // Unique connection names begin with a colon, as in ":1.5", so this search passes over
    // well-known names, which belong to the same connections. Moving on by one character finds the
    // next match.
    for (size_t at = names.find("string \":"); at != std::string::npos; at = names.find("string \":", at + 1)) {
        const std::string name = quotedReply(names.substr(at));
        const std::string reply = commandOutput({"dbus-send", "--bus=" + m_a11yAddress, "--print-reply",
                                                 "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name});
        const size_t number = reply.find("uint32 ");
        // The number follows the 7 characters of "uint32 ". A connection that closed after the
        // listing gives no such reply and is skipped.
        if (number != std::string::npos && std::stol(reply.substr(number + 7)) == pid)
            return true;
    }
    return false;
}

// Sums the first field of each thread's schedstat, its nanoseconds on a CPU: 2500000 gives 2.5 ms.
// Threads that have ended no longer count, so the sum can fall between two readings. An unreadable
// process gives 0.
double processCpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return 0;
    long long ns = 0;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        long long onCpu = 0;
        if (stat >> onCpu)
            ns += onCpu;
    }
    closedir(dir);
    return ns / 1e6;
}

// Names come in directory order. A thread that ends between the listing and the reading adds an
// empty name.
std::vector<std::string> threadNames(pid_t pid)
{
    std::vector<std::string> names;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return names;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(tasks + "/" + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    closedir(dir);
    return names;
}

// True only if both figures were found; on false, memory may be partly filled. The file counts in
// kB, so "Rss: 20480 kB" becomes 20 MB.
bool readMemory(pid_t pid, Memory &memory)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long long kB = 0;
    bool rss = false, pss = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // The heading line holds an address range and permissions instead of a number in second
        // place, so it fails here and is skipped.
        if (!(fields >> key >> kB))
            continue;
        if (key == "Rss:") {
            memory.rssMB = kB / 1024.0;
            rss = true;
        } else if (key == "Pss:") {
            memory.pssMB = kB / 1024.0;
            pss = true;
        }
    }
    return rss && pss;
}

namespace {

Usage usage(int who)
{
    rusage r{};
    getrusage(who, &r);
    // Seconds and microseconds to milliseconds: 1 s and 500000 µs give 1500. User and system time
    // are added up below.
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return Usage{ms(r.ru_utime) + ms(r.ru_stime), r.ru_nvcsw};
}

} // namespace

Usage processUsage()
{
    return usage(RUSAGE_SELF);
}

Usage threadUsage()
{
    return usage(RUSAGE_THREAD);
}

// The later reading goes first, giving what was used between the two. Both must come from the same
// function, and for threadUsage from the same thread.
Usage operator-(const Usage &a, const Usage &b)
{
    return Usage{a.cpuMs - b.cpuMs, a.wakeups - b.wakeups};
}

} // namespace bench

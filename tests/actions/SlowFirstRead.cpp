// A disk that spins up, or a network share: preloaded into a test process
// (LD_PRELOAD), it holds up the first read() of each regular file whose name
// starts with $LUMBO_SLOW_READ_PREFIX by $LUMBO_SLOW_READ_MS milliseconds.
// Every other read goes straight through.

#include <dlfcn.h>
#include <fcntl.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace {

char g_prefix[256];
long g_delayMs = 0;

// Read once, before the program can change its environment.
__attribute__((constructor)) void readSettings()
{
    if (const char *prefix = getenv("LUMBO_SLOW_READ_PREFIX"))
        snprintf(g_prefix, sizeof g_prefix, "%s", prefix);
    if (const char *ms = getenv("LUMBO_SLOW_READ_MS"))
        g_delayMs = atol(ms);
}

bool isFirstReadOfASlowFile(int fd)
{
    struct stat st;
    if (!g_prefix[0] || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    const char *slash = strrchr(target, '/');
    const char *base = slash ? slash + 1 : target;
    if (strncmp(base, g_prefix, strlen(g_prefix)) != 0)
        return false;
    static std::mutex mutex;
    static std::set<std::pair<dev_t, ino_t>> delayed;
    std::lock_guard lock(mutex);
    return delayed.insert({st.st_dev, st.st_ino}).second;
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    using Read = ssize_t (*)(int, void *, size_t);
    static const Read realRead = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (isFirstReadOfASlowFile(fd)) {
        const timespec delay{g_delayMs / 1000, (g_delayMs % 1000) * 1000000};
        nanosleep(&delay, nullptr);
    }
    return realRead(fd, buffer, count);
}

// Reading the Info window's file with POSIX calls, so that whatever stands at
// the path (a FIFO, a device, a huge sparse file) is recognised before a
// single byte is read.

#include "ui/InfoText.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes)
{
    if (path.isEmpty())
        return std::nullopt;
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(),
                                   O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;

    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // The administrator may open any file; a file that grants nobody reading
    // still counts as unreadable, as it does for every other user.
    if ((info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0)
        return std::nullopt;
    if (info.st_size > maxBytes)
        return std::nullopt;

    // Read until the end, allowing for a file that grew since fstat, but never
    // past the limit.
    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size) + 1);
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return std::nullopt;
            bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, filled * 2 + 4096)));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxBytes)
        return std::nullopt;
    bytes.truncate(qsizetype(filled));
    return bytes;
}

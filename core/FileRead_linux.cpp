// Reading a regular file whole, without ever opening a FIFO or a device.

#include "core/FileStore_linux.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a regular file for reading, or says why not.
int openRegularFile(const QString &path, qint64 maxBytes, FileContents::Status &status, qint64 &size)
{
    const QByteArray native = QFile::encodeName(path);

    // Look before opening, so no device is ever opened; the check after
    // opening catches a swap in between.
    struct stat st { };
    if (stat(native.constData(), &st) != 0) {
        status = (errno == ENOENT || errno == ENOTDIR) ? FileContents::Missing : FileContents::Unusable;
        return -1;
    }
    status = FileContents::Unusable;
    if (!S_ISREG(st.st_mode))
        return -1;

    // O_NONBLOCK: should a FIFO take the file's place after the check, the
    // open returns at once instead of waiting for a writer.
    const int fd = open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            status = FileContents::Missing;
        return -1;
    }
    // A file that grants nobody reading counts as unreadable, also for root,
    // who could open it anyway.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0
        || st.st_size > maxBytes) {
        close(fd);
        return -1;
    }
    status = FileContents::Read;
    size = st.st_size;
    return fd;
}

// Reads at most room bytes into buffer, again when a signal interrupts the
// read; the count read, 0 at the end, -1 on an error.
qsizetype readSome(int fd, char *buffer, qsizetype room)
{
    for (;;) {
        const ssize_t n = read(fd, buffer, size_t(room));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

FileContents LinuxFileStore::readRegularFile(const QString &path, qint64 maxBytes)
{
    FileContents result;
    qint64 size = 0;
    const int fd = openRegularFile(path, maxBytes, result.status, size);
    if (fd < 0)
        return result;

    QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (bytes.size() > maxBytes) // it grew while being read
                break;
            bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2 + 4096, maxBytes + 1)));
        }
        const qsizetype n = readSome(fd, bytes.data() + used, bytes.size() - used);
        if (n == 0) {
            close(fd);
            bytes.truncate(used);
            result.bytes = std::move(bytes);
            return result;
        }
        if (n < 0)
            break;
        used += n;
    }
    close(fd);
    result.status = FileContents::Unusable;
    return result;
}

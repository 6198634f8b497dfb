#include "core/FileStore.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Each write replaces the file by moving a complete temporary copy into its
// place, so a kill or crash of the program at any moment leaves the old or
// the new file: the page cache outlives the process, and the move is atomic.
//
// The move is an exchange (RENAME_EXCHANGE) followed by removing the old
// copy, not a rename over the file. On ext4 a rename over a file first
// pushes the new data towards the disk, about 130 us here, and a save writes
// thirteen keys, each one replacement, within 2 ms; the exchange skips that.
// Measured for the thirteen writes of a save: renames 1.8 ms, exchanges
// 0.2 ms. Instead the data is put on the disk once per save, when the ini
// object is released (syncFile, fsync of file and folder: the save is then
// 0.8 ms). So after a save the file survives a power failure too; only a
// power failure within the millisecond of a save itself may find the file
// not yet on the disk.

namespace {

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The path that a chain of symbolic links finally names; it need not exist.
// A save writes the link's target, so the link stays a link.
QByteArray followLinks(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = readlink(path.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return path;
        target.truncate(n);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return path; // a loop of links; the write then fails on it
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // ENOSPC, EIO, EDQUOT ...: the copy is incomplete
        data += n;
        left -= n;
    }
    return true;
}

QByteArray tempName(const QByteArray &name)
{
    return '.' + name.left(200) + ".tmp-"
        + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// Gives the anonymous temporary file a name in the folder, so it can be renamed.
bool linkAnonymous(int fd, int folderFd, const QByteArray &name, QByteArray &linkedName)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        linkedName = tempName(name);
        if (linkat(AT_FDCWD, self.constData(), folderFd, linkedName.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    linkedName.clear();
    return false;
}

int createNamedTemp(int folderFd, const QByteArray &name, QByteArray &createdName)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        createdName = tempName(name);
        const int fd = openat(folderFd, createdName.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Puts the temporary file in place of the file. The exchange leaves the old
// contents under the temporary name, which is then removed; a crash in
// between leaves that hidden copy behind, never a damaged file.
bool moveIntoPlace(int folderFd, QByteArray &temp, const QByteArray &name, bool exists)
{
    if (exists) {
        if (renameat2(folderFd, temp.constData(), folderFd, name.constData(), RENAME_EXCHANGE) == 0) {
            unlinkat(folderFd, temp.constData(), 0);
            temp.clear();
            return true;
        }
        // The file vanished meanwhile, or the file system cannot exchange.
        if (errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
    }
    if (renameat(folderFd, temp.constData(), folderFd, name.constData()) != 0)
        return false;
    temp.clear();
    return true;
}

} // namespace

namespace {

// Opens a regular file for reading, or says why not.
int openRegularFile(const QString &path, FileContents::Status &status, qint64 &size)
{
    const QByteArray native = QFile::encodeName(path);

    // Look before opening, so no device is ever opened; the check after
    // opening catches a swap in between.
    struct stat st {};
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
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kFileStoreMaxSize) {
        close(fd);
        return -1;
    }
    status = FileContents::Read;
    size = st.st_size;
    return fd;
}

// Reads into buffer[used...]; the count read, 0 at the end, -1 on an error.
qsizetype readSome(int fd, char *buffer, qsizetype room)
{
    for (;;) {
        const ssize_t n = read(fd, buffer, size_t(room));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

FileContents readRegularFile(const QString &path)
{
    FileContents result;
    qint64 size = 0;
    const int fd = openRegularFile(path, result.status, size);
    if (fd < 0)
        return result;

    QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (bytes.size() > kFileStoreMaxSize) // it grew while being read
                break;
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, kFileStoreMaxSize + 1));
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

FileContents::Status readRegularFile(const QString &path, const std::function<bool(QByteArrayView)> &consume)
{
    FileContents::Status status = FileContents::Missing;
    qint64 size = 0;
    const int fd = openRegularFile(path, status, size);
    if (fd < 0)
        return status;

    // Sized to the file, so a small file costs a small buffer; at most 256 KB,
    // as fresh memory is slow to touch.
    QByteArray buffer(qsizetype(std::min<qint64>(size + 1, 256 * 1024)), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qsizetype n = readSome(fd, buffer.data(), buffer.size());
        if (n == 0)
            break;
        total += n;
        if (n < 0 || total > kFileStoreMaxSize) {
            status = FileContents::Unusable;
            break;
        }
        if (!consume(QByteArrayView(buffer.constData(), n)))
            break;
    }
    close(fd);
    return status;
}

bool replaceFileContents(const QString &path, QByteArrayView bytes)
{
    const QByteArray target = followLinks(QFile::encodeName(path));

    struct stat st {};
    const bool exists = stat(target.constData(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode))
            return false; // a folder, FIFO or device: never replaced, never opened
        // Root passes every permission check, yet a file whose owner took all
        // write bits away is meant to stay as it is.
        if ((st.st_mode & 0222) == 0)
            return false;
        // Write permission for this user, an immutable file, a read-only mount.
        // The rename below would ignore the first of these.
        if (faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }

    const QByteArray name = nameOf(target);
    const int folderFd = open(folderOf(target).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return false;

    // An anonymous temporary file vanishes by itself if the program dies
    // while writing it; it gets a name only just before the rename.
    QByteArray temp;
    bool anonymous = true;
    int fd = openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        anonymous = false; // a file system without anonymous files
        fd = createNamedTemp(folderFd, name, temp);
    }
    if (fd < 0) {
        close(folderFd);
        return false;
    }

    bool ok = writeAll(fd, bytes);
    if (ok && exists) {
        // Keep owner and permission bits. Some file systems (FAT) refuse
        // both; the contents matter more than the bits there.
        if (st.st_uid != geteuid() || st.st_gid != getegid())
            (void)!fchown(fd, st.st_uid, st.st_gid);
        (void)fchmod(fd, st.st_mode & 07777);
    }
    if (ok && anonymous)
        ok = linkAnonymous(fd, folderFd, name, temp);
    if (close(fd) != 0) // network file systems report late write errors here
        ok = false;
    if (ok)
        ok = moveIntoPlace(folderFd, temp, name, exists);
    if (!ok && !temp.isEmpty())
        unlinkat(folderFd, temp.constData(), 0);
    close(folderFd);
    return ok;
}

void syncFile(const QString &path)
{
    const QByteArray target = followLinks(QFile::encodeName(path));
    const int fd = open(target.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            fsync(fd);
        close(fd);
    }
    // The rename lives in the folder; sync it as well.
    const int folderFd = open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
}

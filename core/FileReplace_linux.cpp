// A save replaces the file by moving a complete, synced temporary copy into
// its place and then syncing the folder, so a kill, crash or power failure
// at any moment leaves the old or the new file, whole. The copy gets the
// old file's owner, group, mode, ACL and extended attributes first.
//
// The temporary copy is anonymous (O_TMPFILE) while it is written and gets
// a hidden name beside the options file only just before the rename. Where
// it cannot be named that way (no /proc, and a plain user), it is a hidden
// file from the start. Either way it is locked with flock; a program killed
// meanwhile leaves it behind unlocked, and the next save removes such
// leftovers. Nothing here needs /proc.

#include "core/FileMetadata_linux.h"
#include "core/FileStore_linux.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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
        struct stat st { };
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
    return '.' + name.left(200) + ".tmp-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Gives the anonymous, locked copy a temporary name in the folder, so that
// it can be renamed. Without /proc, only a process that may open any file
// can link a descriptor.
bool linkAnonymous(int fd, int folderFd, const QByteArray &name, QByteArray &linkedName)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        linkedName = tempName(name);
        if (linkat(fd, "", folderFd, linkedName.constData(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (linkat(AT_FDCWD, self.constData(), folderFd, linkedName.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    linkedName.clear();
    return false;
}

// Creates the temporary copy, locked, so that no other save takes it for a
// leftover.
int createLockedTemp(int folderFd, const QByteArray &name, QByteArray &createdName)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        createdName = tempName(name);
        const int fd = openat(folderFd, createdName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // A file system without flock: such leftovers are never removed, and
        // the copy is used all the same.
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) { }
        // Another save may have taken the fresh, not yet locked copy for a
        // leftover and removed it.
        struct stat mine { };
        struct stat named { };
        if (fstat(fd, &mine) == 0 && fstatat(folderFd, createdName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && sameFile(mine, named))
            return fd;
        close(fd);
    }
    return -1;
}

// Removes the temporary copies of earlier saves that were killed while
// writing them: the unlocked ones. A copy being written is locked.
void removeLeftovers(int folderFd, const QByteArray &name)
{
    const QByteArray prefix = '.' + name.left(200) + ".tmp-";
    const int listFd = dup(folderFd);
    if (listFd < 0)
        return;
    DIR *folder = fdopendir(listFd);
    if (!folder) {
        close(listFd);
        return;
    }
    rewinddir(folder);
    while (const dirent *entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) != 0)
            continue;
        const int fd = openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat locked { };
        struct stat named { };
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode)
            && fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(locked, named))
            unlinkat(folderFd, entry->d_name, 0);
        close(fd);
    }
    closedir(folder);
}

// An append-only file cannot be renamed over, nor anything in an append-only
// folder; immutable likewise. False where the file system has no such flags.
bool replacementForbidden(int fd)
{
    int flags = 0;
    return ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// Whether the file at target (stat'ed as st) already holds exactly these
// bytes and a replacement would surely succeed, so that a save can leave it
// untouched. Any doubt answers no, and the save then replaces the file and
// fails or succeeds as it always does: the folder must be writable, the
// file this user's own (a replacement would change its owner or group), and
// the disk must have room for the copy.
bool holdsAlready(const QByteArray &target, const struct stat &st, int folderFd, QByteArrayView bytes)
{
    if (st.st_size != bytes.size())
        return false;
    if (geteuid() != 0 && (st.st_uid != geteuid() || (st.st_gid != getegid() && !group_member(st.st_gid))))
        return false;
    if (faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    struct statvfs disk { };
    if (fstatvfs(folderFd, &disk) != 0 || disk.f_frsize == 0)
        return false;
    const unsigned long long blocksNeeded = (qulonglong(bytes.size()) + disk.f_frsize - 1) / disk.f_frsize;
    const unsigned long long blocksFree = geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    if (blocksFree < blocksNeeded || (disk.f_files != 0 && disk.f_favail == 0))
        return false;

    const int fd = open(target.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened { };
    bool same = fstat(fd, &opened) == 0 && sameFile(opened, st) && opened.st_size == bytes.size()
        && !replacementForbidden(fd);
    // One byte more than expected is read, to see a file that grew meanwhile.
    QByteArray current(bytes.size() + 1, Qt::Uninitialized);
    qsizetype used = 0;
    while (same && used < current.size()) {
        const ssize_t n = read(fd, current.data() + used, size_t(current.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            same = false;
        if (n <= 0)
            break;
        used += n;
    }
    close(fd);
    return same && QByteArrayView(current.constData(), used) == bytes;
}

} // namespace

bool LinuxFileStore::replaceFileContents(const QString &path, QByteArrayView bytes)
{
    const QByteArray target = followLinks(QFile::encodeName(path));

    struct stat st { };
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
    const int folderFd = open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    // Nothing in such a folder can be replaced, and a copy written there
    // could not be removed again.
    if (replacementForbidden(folderFd)) {
        close(folderFd);
        return false;
    }
    removeLeftovers(folderFd, name);

    // The program saves at every start, most often with nothing new for the
    // file: then nothing is written and nothing waits for the disk.
    if (exists && holdsAlready(target, st, folderFd, bytes)) {
        close(folderFd);
        return true;
    }

    // The copy, its metadata included, is on the disk before it is renamed.
    const auto fill = [&](int fd) {
        bool filled = writeAll(fd, bytes);
        if (filled && exists)
            filled = keepMetadata(fd, target, st);
        // fsync reports the write errors of network file systems too.
        return filled && fsync(fd) == 0;
    };

    // Best an anonymous copy, named only once it is complete, so a kill
    // while writing leaves nothing behind.
    QByteArray temp;
    bool ok = false;
    int fd = -1;
    static bool canNameAnonymous = true; // false without /proc for a plain user
    if (canNameAnonymous)
        fd = openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) { }
        ok = fill(fd);
        if (ok && !linkAnonymous(fd, folderFd, name, temp)) {
            canNameAnonymous = false;
            close(fd);
            fd = -1;
        } else if (!ok) {
            close(fd);
            close(folderFd);
            return false;
        }
    } else if (canNameAnonymous && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        close(folderFd);
        return false; // e.g. no right to write in the folder
    }
    if (fd < 0) {
        fd = createLockedTemp(folderFd, name, temp);
        if (fd < 0) {
            close(folderFd);
            return false;
        }
        ok = fill(fd);
    }
    ok = ok && renameat(folderFd, temp.constData(), folderFd, name.constData()) == 0;
    if (ok)
        fsync(folderFd); // the rename itself; the data is safe either way
    else
        unlinkat(folderFd, temp.constData(), 0);
    close(fd); // only now unlocked: the copy no longer has its temporary name
    close(folderFd);
    return ok;
}

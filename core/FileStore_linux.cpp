#include "core/FileStore.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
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
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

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

// --- ACLs, in the kernel's "system.posix_acl_access" format ---

constexpr char kAclName[] = "system.posix_acl_access";
constexpr quint32 kAclVersion = 2;
enum AclTag : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };
constexpr quint32 kNoId = 0xFFFFFFFF;

struct AclEntry {
    quint16 tag;
    quint16 perm;
    quint32 id;
};

// The file's ACL: the stored one, or the one its mode stands for.
std::vector<AclEntry> aclOf(int fd, mode_t mode)
{
    QByteArray stored(4 + 8 * 64, Qt::Uninitialized);
    ssize_t n = fgetxattr(fd, kAclName, stored.data(), size_t(stored.size()));
    if (n < 0 && errno == ERANGE) {
        n = fgetxattr(fd, kAclName, nullptr, 0);
        if (n > 0) {
            stored.resize(n);
            n = fgetxattr(fd, kAclName, stored.data(), size_t(stored.size()));
        }
    }
    std::vector<AclEntry> entries;
    if (n >= 4 && (n - 4) % 8 == 0 && qFromLittleEndian<quint32>(stored.constData()) == kAclVersion) {
        for (ssize_t at = 4; at < n; at += 8) {
            entries.push_back({qFromLittleEndian<quint16>(stored.constData() + at),
                               qFromLittleEndian<quint16>(stored.constData() + at + 2),
                               qFromLittleEndian<quint32>(stored.constData() + at + 4)});
        }
        return entries;
    }
    return {{UserObj, quint16((mode >> 6) & 7), kNoId},
            {GroupObj, quint16((mode >> 3) & 7), kNoId},
            {Other, quint16(mode & 7), kNoId}};
}

bool setAcl(int fd, std::vector<AclEntry> entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const AclEntry &a, const AclEntry &b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
    QByteArray stored(qsizetype(4 + 8 * entries.size()), Qt::Uninitialized);
    qToLittleEndian<quint32>(kAclVersion, stored.data());
    char *out = stored.data() + 4;
    for (const AclEntry &entry : entries) {
        qToLittleEndian<quint16>(entry.tag, out);
        qToLittleEndian<quint16>(entry.perm, out + 2);
        qToLittleEndian<quint32>(entry.id, out + 4);
        out += 8;
    }
    return fsetxattr(fd, kAclName, stored.constData(), size_t(stored.size()), 0) == 0;
}

// Gives the old owner and group of a file that a save could not give back
// to them ACL entries with their old rights, so that they can still save.
// The saver, now the owner, keeps the right to read and write.
bool grantPreviousOwners(int fd, const struct stat &old, bool ownerKept, bool groupKept)
{
    std::vector<AclEntry> entries = aclOf(fd, old.st_mode);
    quint16 ownerPerm = 0;
    quint16 groupPerm = 0;
    for (AclEntry &entry : entries) {
        if (entry.tag == UserObj) {
            ownerPerm = entry.perm;
            if (!ownerKept)
                entry.perm |= 6;
        } else if (entry.tag == GroupObj) {
            groupPerm = entry.perm;
        }
    }
    const auto grant = [&entries](quint16 tag, quint32 id, quint16 perm) {
        for (AclEntry &entry : entries) {
            if (entry.tag == tag && entry.id == id) {
                entry.perm |= perm;
                return;
            }
        }
        entries.push_back({tag, perm, id});
    };
    if (!ownerKept)
        grant(User, old.st_uid, ownerPerm);
    if (!groupKept)
        grant(Group, old.st_gid, groupPerm);

    // The mask limits every named entry and the owning group; it must let
    // the new entries through.
    quint16 needed = 0;
    bool hasMask = false;
    for (const AclEntry &entry : entries) {
        if (entry.tag == User || entry.tag == Group || entry.tag == GroupObj)
            needed |= entry.perm;
        hasMask = hasMask || entry.tag == Mask;
    }
    for (AclEntry &entry : entries) {
        if (entry.tag == Mask)
            entry.perm |= (ownerKept ? 0 : ownerPerm) | (groupKept ? 0 : groupPerm);
    }
    if (!hasMask)
        entries.push_back({Mask, needed, kNoId});
    return setAcl(fd, std::move(entries));
}

// Copies the extended attributes of the old file (the ACL among them) to the
// copy; those the system refuses are left out.
void copyAttributes(const QByteArray &oldPath, int fd)
{
    QByteArray names(4096, Qt::Uninitialized);
    ssize_t n = llistxattr(oldPath.constData(), names.data(), size_t(names.size()));
    if (n < 0 && errno == ERANGE) {
        n = llistxattr(oldPath.constData(), nullptr, 0);
        if (n > 0) {
            names.resize(n);
            n = llistxattr(oldPath.constData(), names.data(), size_t(names.size()));
        }
    }
    QByteArray value;
    for (ssize_t at = 0; at < n;) {
        const char *name = names.constData() + at;
        at += ssize_t(std::strlen(name)) + 1;
        ssize_t size = lgetxattr(oldPath.constData(), name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize(size);
        size = lgetxattr(oldPath.constData(), name, value.data(), size_t(value.size()));
        if (size >= 0)
            (void)fsetxattr(fd, name, value.constData(), size_t(size), 0);
    }
}

// Gives the copy the old file's owner, group, mode, ACL and extended
// attributes, as far as the system lets this user. False when the old owner
// or group would lose rights they had: a file system without ACLs, when the
// saver may not give the file back to them.
bool keepMetadata(int fd, const QByteArray &oldPath, const struct stat &old)
{
    struct stat now { };
    if (fstat(fd, &now) != 0)
        return false;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        // Only root may give a file away; anyone may pass it to one of their groups.
        if (fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!fchown(fd, uid_t(-1), old.st_gid);
        if (fstat(fd, &now) != 0)
            return false;
    }
    copyAttributes(oldPath, fd);
    // After the ACL, whose mask the group bits then set as they were. Some
    // file systems (FAT) refuse modes; the contents matter more there.
    (void)fchmod(fd, old.st_mode & 07777);
    const bool ownerKept = now.st_uid == old.st_uid;
    const bool groupKept = now.st_gid == old.st_gid;
    return (ownerKept && groupKept) || grantPreviousOwners(fd, old, ownerKept, groupKept);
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

FileContents readRegularFile(const QString &path, qint64 maxBytes)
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

bool replaceFileContents(const QString &path, QByteArrayView bytes)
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

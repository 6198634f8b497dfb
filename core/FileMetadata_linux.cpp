// What a replaced file keeps of the old one: owner, group, mode, ACL and
// extended attributes.

#include "core/FileMetadata_linux.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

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

} // namespace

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

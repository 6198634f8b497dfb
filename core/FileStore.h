#pragma once
// Whole-file reads and crash-safe whole-file replacement. One class per
// operating system: FileStore_linux.h (reading in FileRead_linux.cpp,
// replacing in FileReplace_linux.cpp), FileStore_windows.cpp.

#include <QByteArray>
#include <QString>

#include <memory>

// An options file is a few hundred bytes. Anything larger than this is not
// one, and reading it whole could exhaust memory, so it counts as unusable.
inline constexpr qint64 kFileStoreMaxSize = 256 * 1024 * 1024;

struct FileContents {
    enum Status {
        Read,     // a regular file; bytes holds all of it
        Missing,  // nothing at the path (or a link to nothing)
        Unusable, // something stands there that cannot be read as a file:
                  // a folder, a FIFO, a device, no read permission, too large
    };
    Status status = Missing;
    QByteArray bytes;
};

class FileStore {
public:
    virtual ~FileStore() = default;

    // Reads a regular file whole. Never blocks on a FIFO or device.
    virtual FileContents readRegularFile(const QString &path, qint64 maxBytes = kFileStoreMaxSize) = 0;

    // Replaces the file's contents so that, whatever happens meanwhile (a crash,
    // a kill, a power failure, a full disk), the path holds either the old or
    // the new contents, whole; the new ones are on the disk when it returns.
    // Keeps the old file's owner, group, permissions, ACL and extended
    // attributes as far as the system allows, and writes through symbolic links
    // to their target. A hard link to the old file keeps the old contents.
    // Returns false, leaving the file as it was, when the file cannot be written:
    // no write permission (a file without any write bit counts as read-only, also
    // for root), an immutable file, a read-only file system, something other than a regular file at the path, a missing
    // or unwritable folder, a full disk; and when the saver cannot give the file back to its owner or group and no ACL
    // can keep their rights. On Linux, when the file already holds exactly these bytes, it is left untouched (no copy,
    // no rename, nothing synced) but the answer is the same as that of a replacement: false in each of the cases above.
    virtual bool replaceFileContents(const QString &path, QByteArrayView bytes) = 0;
};

// The operating system's own.
std::unique_ptr<FileStore> makeFileStore();

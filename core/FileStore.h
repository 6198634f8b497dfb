#pragma once
// Whole-file reads and crash-safe whole-file replacement, one file per
// operating system (FileStore_linux.cpp, FileStore_windows.cpp).

#include <QByteArray>
#include <QString>
#include <functional>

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

// Reads a regular file whole. Never blocks on a FIFO or device.
FileContents readRegularFile(const QString &path);

// Reads a regular file in pieces, handing each to consume in order, without
// holding the whole file in memory; stops early when consume returns false.
// Unusable also when reading fails part-way.
FileContents::Status readRegularFile(const QString &path, const std::function<bool(QByteArrayView)> &consume);

// Replaces the file's contents so that, whatever happens meanwhile (a crash,
// a kill, a full disk), the path holds either the old or the new contents,
// whole. Keeps the old file's permission bits and writes through symbolic
// links to their target. Returns false, leaving the file as it was, when the
// file cannot be written: no write permission (a file without any write bit
// counts as read-only, also for root), an immutable file, a read-only file
// system, something other than a regular file at the path, a missing or
// unwritable folder, a full disk.
bool replaceFileContents(const QString &path, QByteArrayView bytes);

// Asks the system to put the file's latest contents on the disk; failures
// are ignored.
void syncFile(const QString &path);

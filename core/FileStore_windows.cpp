/*
 * Reads whole files within a size limit and replaces them by way of a temporary copy in the same
 * folder. A read opens and checks the file first, then collects chunks until the end, and drops
 * what it has when a step fails. A replacement resolves links, clears old copies, writes and
 * flushes a new one, closes it and only then swaps it in. The store object holds no state, so
 * calls share only what is on the disk.
 */
#include "core/FileStore.h"

#include <QRandomGenerator>

#include <algorithm>
#include <string>
#include <windows.h>

// A save writes a complete, flushed temporary copy beside the file and moves
// it over the file in one step, so a crash leaves the old or the new file.

namespace {

class WindowsFileStore final : public FileStore {
public:
    FileContents readRegularFile(const QString &path, qint64 maxBytes) override;
    bool replaceFileContents(const QString &path, QByteArrayView bytes) override;
};

std::wstring wide(const QString &path)
{
    return path.toStdWString();
}

// The path a symbolic link finally names, when it exists.
std::wstring followLinks(const std::wstring &path)
{
    // Access 0 asks for no right to the contents, so a file that cannot be read still resolves.
    // The backup flag lets the call open a folder too, which replaceFileContents then rejects by
    // its attributes.
    const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return path;
    std::wstring resolved(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(h, resolved.data(), DWORD(resolved.size()), FILE_NAME_NORMALIZED);
    CloseHandle(h);
    // On success n excludes the terminating null; when the buffer is too small it is the size
    // needed. Either failure falls back to the path as given.
    if (n == 0 || n >= resolved.size())
        return path;
    resolved.resize(n);
    return resolved;
}

bool writeAll(HANDLE h, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // WriteFile takes a 32-bit count, so the data goes out in pieces of at most 1 MiB: 2.5 MiB
        // takes at least three calls.
        const DWORD chunk = DWORD(std::min<qsizetype>(left, 1 << 20));
        DWORD written = 0;
        // Zero bytes written counts as failure; otherwise left would never shrink and the loop
        // would not end.
        if (!WriteFile(h, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

namespace {

// Opens a file on disk for reading, or says why not.
HANDLE openRegularFile(const QString &path, qint64 maxBytes, FileContents::Status &status, qint64 &size)
{
    // Sharing everything lets other programs keep reading, writing or replacing the file
    // meanwhile. Without the backup flag a folder cannot be opened here, so it ends up as
    // Unusable.
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        status = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? FileContents::Missing
                                                                                  : FileContents::Unusable;
        return INVALID_HANDLE_VALUE;
    }
    LARGE_INTEGER fileSize{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &fileSize) || fileSize.QuadPart > maxBytes) {
        CloseHandle(h);
        status = FileContents::Unusable;
        return INVALID_HANDLE_VALUE;
    }
    status = FileContents::Read;
    size = fileSize.QuadPart;
    return h;
}

} // namespace

FileContents WindowsFileStore::readRegularFile(const QString &path, qint64 maxBytes)
{
    FileContents result;
    qint64 size = 0;
    const HANDLE h = openRegularFile(path, maxBytes, result.status, size);
    if (h == INVALID_HANDLE_VALUE)
        return result;
    // The extra byte keeps the buffer non-empty for an empty file. A 10-byte file gets 11 bytes:
    // the first read normally returns 10, the next returns 0 and ends the loop.
    QByteArray buffer(qsizetype(std::min<qint64>(size + 1, 256 * 1024)), Qt::Uninitialized);
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h, buffer.data(), DWORD(buffer.size()), &n, nullptr)) {
            result.status = FileContents::Unusable;
            break;
        }
        if (n == 0)
            break;
        // The size checked at opening may be outdated, since others may write while this reads, so
        // the limit is checked again before each append.
        if (result.bytes.size() + qint64(n) > maxBytes) {
            result.status = FileContents::Unusable;
            break;
        }
        result.bytes.append(buffer.constData(), n);
    }
    CloseHandle(h);
    // Bytes are handed out only with status Read, never as a partial result.
    if (result.status != FileContents::Read)
        result.bytes.clear();
    return result;
}

namespace {

// Deletes the temporary copies that killed saves left behind. A copy being
// written is open without sharing, so it cannot be deleted.
void removeLeftovers(const std::wstring &target)
{
    // The search returns bare names, so the folder is put back in front. Without a separator, npos
    // + 1 wraps to 0 and the folder is empty, which keeps the names relative like the target.
    const std::wstring folder = target.substr(0, target.find_last_of(L"\\/") + 1);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((target + L".tmp-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

bool WindowsFileStore::replaceFileContents(const QString &path, QByteArrayView bytes)
{
    const std::wstring target = followLinks(wide(path));
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // INVALID_FILE_ATTRIBUTES has every bit set, so exists must be tested first, or a new file
    // would be taken for a folder.
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)))
        return false;

    removeLeftovers(target);
    std::wstring temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    // Only a name that is already taken leads to another try, up to 16 in all; any other error
    // would just repeat and ends the save at once.
    for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp = target + L".tmp-" + std::to_wstring(QRandomGenerator::global()->generate());
        h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (h == INVALID_HANDLE_VALUE)
        return false;

    bool ok = writeAll(h, bytes) && FlushFileBuffers(h);
    // CloseHandle stands first so that it also runs after a failed write. The handle shares
    // nothing, so it must be closed before the copy can be moved.
    ok = CloseHandle(h) && ok;
    if (ok) {
        // ReplaceFileW keeps the old file's attributes and access rights.
        ok = exists
            ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
            : MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    if (!ok)
        DeleteFileW(temp.c_str());
    return ok;
}

std::unique_ptr<FileStore> makeFileStore()
{
    return std::make_unique<WindowsFileStore>();
}

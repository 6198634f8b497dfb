#pragma once
// The file store on Linux: reading in FileRead_linux.cpp, replacing in
// FileReplace_linux.cpp, the replaced file's metadata in FileMetadata_linux.cpp.

#include "core/FileStore.h"

class LinuxFileStore final : public FileStore {
public:
    FileContents readRegularFile(const QString &path, qint64 maxBytes) override;
    bool replaceFileContents(const QString &path, QByteArrayView bytes) override;
};

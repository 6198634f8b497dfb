/*
 * Supplies the Linux build's store; each call makes a separate object.
 */
#include "core/FileStore_linux.h"

std::unique_ptr<FileStore> makeFileStore()
{
    return std::make_unique<LinuxFileStore>();
}

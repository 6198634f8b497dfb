#pragma once
// The metadata that a save carries over to the file's replacement.

#include <QByteArray>

#include <sys/stat.h>

// Gives the copy (fd) the old file's owner, group, mode, ACL and extended
// attributes, as far as the system lets this user. False when the old owner
// or group would lose rights they had: a file system without ACLs, when the
// saver may not give the file back to them.
bool keepMetadata(int fd, const QByteArray &oldPath, const struct stat &old);

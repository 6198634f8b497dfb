#pragma once
// Which characters end a folder in a path. A rule of the operating system,
// not a service: a plain function per system, FolderSeparator_linux.cpp and
// FolderSeparator_windows.cpp.

#include <QChar>

bool isFolderSeparator(QChar c);

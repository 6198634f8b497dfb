#pragma once
// The program's built-in pictures, read in the format they are known to have.

#include <QPixmap>
#include <QString>

// Reads a picture of the given format ("PNG", "JPEG") without asking the
// other image plugins whether they know it: left to guess, Qt loads every
// image plugin there is, which costs start-up time and memory. A null pixmap
// if the picture cannot be read.
QPixmap assetPixmap(const QString &path, const char *format);

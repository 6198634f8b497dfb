#pragma once
// The program's built-in pictures, read in the format they are known to have.

#include <QPixmap>
#include <QString>

// Reads a picture of the given format ("PNG", "JPEG") without asking the
// other image plugins whether they know it: left to guess, Qt loads every
// image plugin there is, which costs start-up time and memory. A null pixmap
// if the picture cannot be read.
// Where the screens show two or more device pixels per pixel, the picture
// drawn at twice the size, "name@2x.ext" beside "name.ext", is read instead
// when there is one, with a device pixel ratio of 2, so it is shown at the
// same size but sharp. QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING turns this off,
// as it does for Qt's own pictures.
QPixmap assetPixmap(const QString &path, const char *format);

// As assetPixmap(), scaled down, keeping its proportions, when it is larger
// than the room for it (in pixels, the @2x picture counting at half).
QPixmap assetPixmapWithin(const QString &path, const char *format, const QSize &room);

// "name@2x.ext" for "name.ext".
QString atTwiceTheSize(const QString &path);

#pragma once
// The Info window's text: the file infos.txt in the executable's folder,
// read afresh at every showing, or one line of error text when it cannot be
// shown. Kept apart from the window so it can be tested on plain files.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The text area's capacity: larger files show the error text. Building the
// text takes time for every character and far more for every line; a file of
// this size laid out as one paragraph, or made of line breaks alone, opens in
// well under a second, so no file can freeze the window. About a thousand
// lines of text.
inline constexpr qint64 InfoFileLimit = 64 * 1024;

// Shown instead of the text whenever the file cannot be shown, whatever the cause.
QString infoErrorText();

// The file's name, appended to the executable's folder.
QString infoFileName();

// Windows-1252 bytes to the text shown: CR LF, a lone CR and a lone LF are
// each one line break ("\n"); a NUL byte ends the text. A byte-order mark is
// not recognised and shows as its three characters.
QString decodeInfoText(QByteArrayView bytes);

// All bytes of a readable regular file of at most maxBytes bytes; nothing for
// anything else (missing, a folder, a FIFO, a device, no read permission,
// too large, a read error). Never blocks on a FIFO.
std::optional<QByteArray> readInfoFileBytes(const QString &path, qint64 maxBytes);

// The longest run of characters without a blank, tab or line break. Wrapping
// at word boundaries takes time that grows with the square of a run's length,
// so the window wraps anywhere when a run is far longer than a line.
qsizetype longestUnbrokenRun(QStringView text);
inline constexpr qsizetype UnbrokenRunLimit = 512;

// What the Info window shows for the file at path: its text or the error text.
QString loadInfoText(const QString &path);

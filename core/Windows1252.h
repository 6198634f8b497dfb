#pragma once
// The options file's text is Windows-1252 on every platform, so a file moves
// between Windows and Linux unchanged.

#include <QByteArray>
#include <QString>
#include <QStringView>

// Each byte becomes one character. The five bytes that Windows-1252 leaves
// undefined map to the C1 control of the same value, as Windows does.
QString fromWindows1252(QByteArrayView bytes);

// Each character becomes one byte; a character without a Windows-1252 form
// (a surrogate pair counts as one character) becomes "?".
QByteArray toWindows1252(QStringView text);

// True when every character has a Windows-1252 form.
bool fitsWindows1252(QStringView text);

// True when the bytes are valid UTF-8 holding at least one character beyond
// ASCII, the sign that a value was written as UTF-8.
bool isMultiByteUtf8(QByteArrayView bytes);

// A value of the options file: Windows-1252 when every character fits and
// those bytes do not look like UTF-8, else UTF-8. So files of Windows-1252
// text stay byte for byte what they were, and no character is lost.
QByteArray encodeProfileText(QStringView text);

// UTF-8 text whole: a leading U+FEFF is a character of it, not a mark.
QString fromUtf8Text(QByteArrayView bytes);

// The reverse: UTF-8 when the bytes are multi-byte UTF-8, else Windows-1252.
QString decodeProfileText(QByteArrayView bytes);

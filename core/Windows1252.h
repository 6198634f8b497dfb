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

#pragma once
// The integer syntax shared by the time inputs and the integer keys of the
// options file: leading spaces, one optional sign, then either decimal digits
// within the signed 32-bit range or a hexadecimal prefix ("$", "x", "X", "0x",
// "0X") with at most eight significant hex digits read as two's complement.
// Nothing else is allowed, not even a trailing space.

#include <QString>
#include <QStringView>
#include <optional>

// The value, or nothing when the text breaks the syntax.
std::optional<qint32> tryStrToInt(QStringView text);

// The value; throws EConvertError "'<text>' ist kein gültiger Integerwert".
qint32 StrToInt(const QString &text);

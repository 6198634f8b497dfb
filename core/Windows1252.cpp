/*
 * Converts option values between text and bytes, choosing between Windows-1252 and UTF-8 without
 * storing a marker for the choice. Writing and reading both rely on isMultiByteUtf8, so the writer
 * can tell how the reader will take its bytes. A change to that test therefore affects both
 * directions and files already written.
 */
#include "core/Windows1252.h"

#include <QStringDecoder>

#include <array>

namespace {

// Characters of the bytes 0x80..0x9F; the undefined ones keep their C1 value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Windows-1252 byte of a character, or -1 when it has none.
int byteOf(char16_t c)
{
    // These ranges have the same number in both encodings; only 0x80 to 0x9F needs the table,
    // where the index plus 0x80 is the byte. U+20AC at index 0 gives 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

char encodeChar(char16_t c)
{
    const int b = byteOf(c);
    return b < 0 ? '?' : char(b);
}

} // namespace

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the table range,
        // hence the cast.
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t(b));
    }
    return text;
}

QByteArray toWindows1252(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character outside the BMP, one "?"
        // A surrogate has no byte, so a pair, or a lone half, comes out as one "?".
        bytes.append(encodeChar(c.unicode()));
    }
    return bytes;
}

bool fitsWindows1252(QStringView text)
{
    for (const QChar c : text) {
        if (byteOf(c.unicode()) < 0)
            return false;
    }
    return true;
}

bool isMultiByteUtf8(QByteArrayView bytes)
{
    bool multiByte = false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int length;
        char32_t code;
        // Lead bytes 0xC0 and 0xC1 could only begin over-long forms, and 0x80 to 0xBF only
        // continue a character, so they fall through to the refusal.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2, code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, code = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4, code = b & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end is refused before its missing bytes are read.
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9, "é".
            code = code << 6 | (p[i] & 0x3F);
        }
        // Over-long forms, surrogates and code points beyond Unicode are no UTF-8.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))
            || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        multiByte = true;
        p += length;
    }
    return multiByte;
}

QByteArray encodeProfileText(QStringView text)
{
    if (fitsWindows1252(text)) {
        QByteArray bytes = toWindows1252(text);
        // "é" becomes the single byte E9, which is not valid UTF-8, and stays so. "Ã©" would
        // become C3 A9 and be read back as "é", so it is written as UTF-8 instead.
        if (!isMultiByteUtf8(bytes))
            return bytes;
    }
    return text.toUtf8();
}

QString fromUtf8Text(QByteArrayView bytes)
{
    // QString::fromUtf8 would drop a leading U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

QString decodeProfileText(QByteArrayView bytes)
{
    // Pure ASCII takes the Windows-1252 branch, which gives the same text as UTF-8 would.
    return isMultiByteUtf8(bytes) ? fromUtf8Text(bytes) : fromWindows1252(bytes);
}

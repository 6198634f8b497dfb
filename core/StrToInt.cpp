/*
 * Parses a strict integer syntax in one pass from left to right: spaces, sign, prefix, digits. The
 * optional-returning parser does the work, and the throwing variant wraps it to turn a refusal
 * into a message with the text.
 */
#include "core/StrToInt.h"

#include "core/Exceptions.h"

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<qint32> tryStrToInt(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        // A bare "$" or "x" is one character, "0x" is two. A plain "0" matches neither branch and
        // is read as decimal.
        i += 1;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return std::nullopt; // empty, spaces only, a lone sign or a prefix without digits

    if (hex) {
        quint32 bits = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int digit = hexDigit(text[i]);
            if (digit < 0)
                return std::nullopt;
            // Leading zeros are not counted, so "$00000000FF" is 255, while a ninth significant
            // digit would no longer fit in 32 bits.
            if ((significant > 0 || digit != 0) && ++significant > 8)
                return std::nullopt;
            bits = bits * 16 + quint32(digit);
        }
        // Unsigned negation wraps, so "-$80000000" stays defined.
        return static_cast<qint32>(negative ? 0u - bits : bits);
    }

    qint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (u - u'0');
        // The bound is one above the largest positive value so that "-2147483648" gets through.
        // Checking after each digit also keeps the 64-bit sum from overflowing, however long the
        // text is.
        if (magnitude > 2147483648LL)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    // Catches the one magnitude let through above when it has no minus: "2147483648" is refused.
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<qint32>(value);
}

qint32 StrToInt(const QString &text)
{
    if (const auto value = tryStrToInt(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
}

// The integer syntax against a model written the plain way: strip what the
// syntax allows in front, then judge the digits as a whole.

#include "FuzzChecks.h"

#include "core/Exceptions.h"
#include "core/StrToInt.h"

#include <limits>
#include <optional>

namespace {

// Holds tryStrToInt and StrToInt to an independent model on one fuzzed input. checkStrToInt
// decodes the bytes as UTF-8, asks the model first and then both functions, and finally feeds the
// model's value back in decimal and hexadecimal form. The result is an empty string when all
// agree, otherwise a message that shows the input as text and as UTF-16 bytes. The model gives
// nullopt for text that is no number or does not fit, so refusals are compared as strictly as
// values.
std::optional<qint32> modelStrToInt(QString text)
{
    while (text.startsWith(u' '))
        text.remove(0, 1);
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    bool hex = false;
    // One prefix at most is taken off: "$x1" keeps its x, which is no hexadecimal digit, and is
    // refused. No prefix begins another, so their order does not matter.
    for (const QString &prefix :
         {QStringLiteral("$"), QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("0x"), QStringLiteral("0X")}) {
        if (text.startsWith(prefix)) {
            hex = true;
            text.remove(0, prefix.size());
            break;
        }
    }
    const QString allowed = hex ? QStringLiteral("0123456789abcdefABCDEF") : QStringLiteral("0123456789");
    // Catches blanks, a sign or a prefix with no digits after it, such as "-" or "$".
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (!allowed.contains(c))
            return std::nullopt;
    }
    // Must come before the length checks: "$000000001" has nine digits but is 1. The last zero
    // stays, so "000" becomes "0".
    while (text.size() > 1 && text.startsWith(u'0'))
        text.remove(0, 1);

    if (hex) {
        if (text.size() > 8)
            return std::nullopt;
        const quint32 bits = text.toUInt(nullptr, 16);
        // All 32 bits are allowed, so "$FFFFFFFF" is -1 and "-$1" is 0 - 1, also -1.
        return qint32(negative ? 0u - bits : bits); // two's complement
    }
    // Ten digits reach 9999999999 at most, which fits qint64, so the conversion below cannot
    // overflow.
    if (text.size() > 10)
        return std::nullopt;
    const qint64 value = negative ? -text.toLongLong() : text.toLongLong();
    // Judged with the sign applied: -2147483648 passes, 2147483648 does not.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

QString shown(const std::optional<qint32> &value)
{
    return value ? QString::number(*value) : QStringLiteral("(no number)");
}

} // namespace

QString checkStrToInt(QByteArrayView input)
{
    const QString text = QString::fromUtf8(input);
    const std::optional<qint32> model = modelStrToInt(text);
    const std::optional<qint32> value = tryStrToInt(text);
    const QString where = QStringLiteral("'%1' (UTF-16 %2): ")
                              .arg(text,
                                   QString::fromLatin1(
                                       QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)
                                           .toByteArray()
                                           .toHex(' ')));
    if (value != model)
        return where + QStringLiteral("tryStrToInt gives %1 instead of %2").arg(shown(value), shown(model));

    // StrToInt agrees, and names the text when it refuses it.
    try {
        const qint32 thrown = StrToInt(text);
        if (!model || thrown != *model)
            return where + QStringLiteral("StrToInt gives %1 instead of %2").arg(thrown).arg(shown(model));
    } catch (const EConvertError &e) {
        const QString message = QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text);
        if (model)
            return where + QStringLiteral("StrToInt refuses it: ") + e.message();
        if (e.message() != message)
            return where + QStringLiteral("StrToInt says ") + e.message();
    }

    // A value reads back from its decimal and hexadecimal forms.
    if (model) {
        const QString decimal = QString::number(*model);
        // The cast to quint32 turns -1 into "$ffffffff" instead of a minus sign and digits.
        const QString hexadecimal = QStringLiteral("$") + QString::number(quint32(*model), 16);
        if (tryStrToInt(decimal) != model || tryStrToInt(hexadecimal) != model)
            return where + QStringLiteral("%1 or %2 does not read back").arg(decimal, hexadecimal);
    }
    return QString();
}

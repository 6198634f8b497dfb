// The options file under random reads and writes, on a real file. After each
// write the whole file must be what the rules of the file format say: the
// key's line replaced in place, or added after the last key of its section,
// or a new section at the end, and every other byte as it was; reading the
// key back gives the value as written. Every read must agree with a plain
// model of the format.

#include "FuzzChecks.h"

#include "core/Exceptions.h"
#include "settings/IniFile.h"
#include "core/Windows1252.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace {

constexpr char kOperationMark = '\x1e';
constexpr char kFieldMark = '\x1f';
constexpr int kMaxOperations = 64;
constexpr qsizetype kReadMax = 2047;

// What a read of a missing key returns here. No file can hold it: no
// Windows-1252 byte decodes to U+FFFF, and UTF-8 decoding never gives it
// alone.
const QString kMissing = QString(QChar(0xFFFF));

QString shownBytes(QByteArrayView bytes)
{
    QString text;
    for (const char c : bytes.first(std::min<qsizetype>(bytes.size(), 120))) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f && b != '\\')
            text += QChar(b);
        else
            text += QStringLiteral("\\x%1").arg(b, 2, 16, QChar('0'));
    }
    if (bytes.size() > 120)
        text += QStringLiteral("...(%1 bytes)").arg(bytes.size());
    return '"' + text + '"';
}

QString shownText(const QString &text)
{
    return text == kMissing ? QStringLiteral("(missing)") : shownBytes(text.toUtf8());
}

// --- A model of the file format --------------------------------------------

// Views into the file's bytes, which must outlive them.
struct Line {
    QByteArrayView text;
    QByteArrayView end; // "\r\n", "\n", "\r", or empty for a last line without one
};

QList<Line> linesOf(QByteArrayView bytes)
{
    QList<Line> lines;
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype j = i;
        while (j < bytes.size() && bytes[j] != '\r' && bytes[j] != '\n')
            ++j;
        Line line{bytes.sliced(i, j - i), QByteArrayView()};
        if (j < bytes.size())
            line.end = bytes.sliced(j, bytes.sliced(j).startsWith("\r\n") ? 2 : 1);
        i = j + line.end.size();
        lines.append(line);
    }
    return lines;
}

QByteArray joined(const QList<Line> &lines)
{
    QByteArray bytes;
    for (const Line &line : lines)
        bytes.append(line.text).append(line.end);
    return bytes;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView withoutBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

struct Parsed {
    enum Kind { Other, Header, Key } kind = Other;
    QByteArrayView name;
    QByteArrayView value; // everything after the "=" of a key
};

Parsed parsed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    if (text.isEmpty() || text.startsWith(';'))
        return {};
    if (text.startsWith('[')) {
        QByteArrayView name = text.sliced(1);
        const qsizetype close = name.indexOf(']');
        if (close >= 0)
            name.truncate(close);
        return {Parsed::Header, withoutBlanks(name), QByteArrayView()};
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return {};
    return {Parsed::Key, withoutBlanks(text.first(equals)), text.sliced(equals + 1)};
}

// Names match regardless of letter case, umlauts included. Each byte is one
// character, so names of different lengths never match.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && QString::compare(fromWindows1252(a), fromWindows1252(b), Qt::CaseInsensitive) == 0;
}

// A value's bytes as a read takes them: cut at a NUL, without blanks around,
// without one pair of the same quotes around it.
QByteArray asRead(QByteArrayView value)
{
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value.truncate(nul);
    value = withoutBlanks(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.toByteArray();
}

// A value as a write stores it: one line, cut at a NUL, and inside double
// quotes when a read would change it otherwise.
QByteArray asStored(QByteArray value)
{
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value.truncate(nul);
    value.replace('\r', ' ').replace('\n', ' ');
    return asRead(value) == value ? value : '"' + value + '"';
}

// UTF-8 text whole, a leading U+FEFF included.
QString fromUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// Bytes that are UTF-8 (they survive a round trip through it) and not plain
// ASCII.
bool looksLikeUtf8(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; })
        && fromUtf8(bytes).toUtf8() == bytes;
}

// What a read gives for a value's bytes: UTF-8 text when they look like it,
// else Windows-1252; at most 2047 characters, a surrogate pair being one.
QString decoded(QByteArrayView bytes)
{
    const QString text = looksLikeUtf8(bytes) ? fromUtf8(bytes) : fromWindows1252(bytes);
    QString cut;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size() && characters < kReadMax; ++characters) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        cut += text.mid(i, pair ? 2 : 1);
        i += pair ? 2 : 1;
    }
    return cut;
}

// Where a key stands: the first section of its name, the first key of its
// name in that section, or else the section's last key.
struct Place {
    qsizetype header = -1;
    qsizetype key = -1;
    qsizetype lastKey = -1;
};

Place placeOf(const QList<Line> &lines, const QByteArray &section, const QByteArray &key)
{
    Place place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Parsed line = parsed(lines[i].text);
        if (line.kind == Parsed::Header) {
            if (place.header >= 0)
                break;
            if (sameName(line.name, section))
                place.header = i;
        } else if (line.kind == Parsed::Key && place.header >= 0) {
            if (sameName(line.name, key)) {
                place.key = i;
                break;
            }
            place.lastKey = i;
        }
    }
    return place;
}

std::optional<QByteArray> modelRead(const QList<Line> &lines, const QByteArray &section, const QByteArray &key)
{
    const Place place = placeOf(lines, section, key);
    if (place.key < 0)
        return std::nullopt;
    return asRead(parsed(lines[place.key].text).value);
}

// The whole file after a write, by the rules.
QByteArray modelWrite(const QList<Line> &before, const QByteArray &section, const QByteArray &key,
                      const QByteArray &value)
{
    const QByteArrayView lineEnd = !before.isEmpty() && !before.front().end.isEmpty() ? before.front().end
                                                                                      : QByteArrayView("\r\n");
    const QByteArray keyText = key + '=' + asStored(value);
    const QByteArray header = '[' + section + ']';
    QByteArray replaced;
    const Line keyLine{keyText, lineEnd};
    QList<Line> after = before;
    const Place place = placeOf(before, section, key);
    if (place.key >= 0) {
        const QByteArrayView old = before[place.key].text;
        replaced = old.first(old.indexOf('=') + 1).toByteArray() + asStored(value);
        after[place.key].text = replaced;
    } else if (place.header >= 0) {
        const qsizetype at = std::max(place.header, place.lastKey) + 1;
        if (after[at - 1].end.isEmpty())
            after[at - 1].end = lineEnd;
        after.insert(at, keyLine);
    } else {
        if (!after.isEmpty() && after.back().end.isEmpty())
            after.back().end = lineEnd;
        after.append({header, lineEnd});
        after.append(keyLine);
    }
    return joined(after);
}

// Names that a write can put on a line of their own and find again there.
bool fitsOnALine(QByteArrayView name, bool isKey)
{
    if (name != withoutBlanks(name) || name.contains('\r') || name.contains('\n'))
        return false;
    if (isKey)
        return !name.contains('=') && !name.startsWith('[') && !name.startsWith(';');
    return !name.contains(']');
}

// Windows-1252, straight from the decoding table, when every character has
// a byte there and those bytes cannot be taken for UTF-8; else UTF-8.
QByteArray encoded(QStringView text)
{
    static const QHash<char16_t, char> byteOf = [] {
        QHash<char16_t, char> table;
        for (int b = 0; b < 256; ++b)
            table.insert(fromWindows1252(QByteArray(1, char(b))).at(0).unicode(), char(b));
        return table;
    }();
    QByteArray bytes;
    for (const QChar c : text) {
        if (!byteOf.contains(c.unicode()))
            return text.toUtf8();
        bytes += byteOf.value(c.unicode());
    }
    return looksLikeUtf8(bytes) ? text.toUtf8() : bytes;
}

// A file's text as the format sees it: after a byte-order mark, and for
// UTF-16 turned into UTF-8. Not exact when the UTF-16 has an odd last byte
// or a broken surrogate pair, which a save cannot keep.
struct Framing {
    enum Kind { Plain, Utf8, Utf16LE, Utf16BE } kind = Plain;
    QByteArray text;
    bool exact = true;
};

Framing framingOf(const QByteArray &bytes)
{
    Framing framing;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        framing.kind = Framing::Utf8;
        framing.text = bytes.mid(3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        framing.kind = bytes.startsWith("\xFF\xFE") ? Framing::Utf16LE : Framing::Utf16BE;
        QStringDecoder decoder(framing.kind == Framing::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder(bytes.mid(2));
        framing.text = text.toUtf8();
        framing.exact = bytes.size() % 2 == 0 && fromUtf8(framing.text) == text;
    } else {
        framing.text = bytes;
    }
    return framing;
}

// The file's bytes for a text in the framing's encoding and mark.
QByteArray fileOf(const Framing &framing, const QByteArray &text)
{
    switch (framing.kind) {
    case Framing::Plain: return text;
    case Framing::Utf8: return "\xEF\xBB\xBF" + text;
    case Framing::Utf16LE:
    case Framing::Utf16BE: {
        const bool little = framing.kind == Framing::Utf16LE;
        QStringEncoder encoder(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        const QByteArray encodedText = encoder(fromUtf8(text));
        return (little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + encodedText;
    }
    }
    return text;
}

// Names and values in a file with a mark are UTF-8.
QByteArray encodedFor(const Framing &framing, QStringView text)
{
    return framing.kind == Framing::Plain ? encoded(text) : text.toUtf8();
}

// --- The operations ----------------------------------------------------------

struct Operation {
    bool write = false;
    QString section;
    QString key;
    QString value;
};

QString textOf(QByteArrayView bytes, bool utf16)
{
    if (!utf16)
        return QString::fromUtf8(bytes);
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

Operation operationOf(QByteArrayView bytes)
{
    Operation op;
    if (bytes.isEmpty())
        return op;
    const auto kind = static_cast<unsigned char>(bytes.front());
    op.write = kind & 1;
    const bool utf16 = kind & 0x20;
    QByteArrayView rest = bytes.sliced(1);
    QByteArrayView fields[3];
    for (int f = 0; f < 2; ++f) {
        const qsizetype mark = rest.indexOf(kFieldMark);
        fields[f] = mark < 0 ? rest : rest.first(mark);
        rest = mark < 0 ? QByteArrayView() : rest.sliced(mark + 1);
    }
    fields[2] = rest;
    op.section = textOf(fields[0], utf16);
    op.key = textOf(fields[1], utf16);
    op.value = textOf(fields[2], utf16);
    return op;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString checkProfileFile(QByteArrayView input)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        return QStringLiteral("no temporary folder");
    const QString path = folder.filePath(QStringLiteral("options.ini"));

    // The initial file, then one piece per operation.
    QList<QByteArrayView> pieces;
    for (qsizetype begin = 0;;) {
        const qsizetype mark = input.indexOf(kOperationMark, begin);
        pieces.append(input.sliced(begin, (mark < 0 ? input.size() : mark) - begin));
        if (mark < 0)
            break;
        begin = mark + 1;
    }

    QByteArray contents = pieces.front().toByteArray();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
            return QStringLiteral("cannot set up the file");
    }

    IniFile ini(path);
    for (qsizetype n = 1; n < pieces.size() && n <= kMaxOperations; ++n) {
        const Operation op = operationOf(pieces[n]);
        const Framing framing = framingOf(contents);
        const QByteArray section = encodedFor(framing, op.section);
        const QByteArray key = encodedFor(framing, op.key);
        const QString where = QStringLiteral("operation %1 (%2 [%3] %4): ")
                                  .arg(n)
                                  .arg(op.write ? QStringLiteral("write") : QStringLiteral("read"), shownBytes(section),
                                       shownBytes(key));
        if (op.write) {
            try {
                ini.WriteString(op.section, op.key, op.value);
                ini.UpdateFile();
            } catch (const Exception &e) {
                return where + QStringLiteral("the write failed: ") + e.message();
            }
            const QByteArray written = fileBytes(path);
            // A name with a line break, a key with "=" and the like cannot be
            // found again; such writes only have to succeed.
            if (fitsOnALine(section, false) && fitsOnALine(key, true) && framing.exact) {
                const QByteArray value = encodedFor(framing, op.value);
                const QByteArray expected = fileOf(framing, modelWrite(linesOf(framing.text), section, key, value));
                if (written != expected) {
                    const QList<Line> got = linesOf(written);
                    const QList<Line> want = linesOf(expected);
                    qsizetype i = 0;
                    while (i < got.size() && i < want.size() && got[i].text == want[i].text
                           && got[i].end == want[i].end)
                        ++i;
                    return where
                        + QStringLiteral("the file differs from line %1: %2 instead of %3")
                              .arg(i + 1)
                              .arg(i < got.size() ? shownBytes(got[i].text.toByteArray().append(got[i].end))
                                                  : QStringLiteral("(end)"),
                                   i < want.size() ? shownBytes(want[i].text.toByteArray().append(want[i].end))
                                                   : QStringLiteral("(end)"));
                }
                const QString readBack = ini.ReadString(op.section, op.key, kMissing);
                const QString stored = decoded(asRead(asStored(value)));
                if (readBack != stored)
                    return where
                        + QStringLiteral("read back %1 after writing %2").arg(shownText(readBack), shownText(stored));
                // No character is lost: a value of one line, with no NUL and
                // no broken surrogate pair, comes back whole.
                const QString &plain = op.value;
                const bool brokenPair = fromUtf8(plain.toUtf8()) != plain;
                if (!plain.contains(QChar(0)) && !plain.contains('\r') && !plain.contains('\n') && !brokenPair
                    && readBack != decoded(plain.toUtf8()))
                    return where
                        + QStringLiteral("read back %1 after writing %2").arg(shownText(readBack), shownText(plain));
            }
            contents = written;
        } else {
            const QString read = ini.ReadString(op.section, op.key, kMissing);
            const QList<Line> lines = linesOf(framing.text);
            const std::optional<QByteArray> model = modelRead(lines, section, key);
            const QString expected = model ? decoded(*model) : kMissing;
            if (framing.exact && read != expected)
                return where + QStringLiteral("read %1 instead of %2").arg(shownText(read), shownText(expected));
        }
    }
    return QString();
}

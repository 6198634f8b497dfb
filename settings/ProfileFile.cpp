#include "settings/ProfileFile.h"

#include "core/Windows1252.h"

#include <array>
#include <cstring>

namespace {

// Windows-1252 letters folded to lower case, for names that match without
// regard to case.
constexpr std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> fold{};
    for (int c = 0; c < 256; ++c)
        fold[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        fold[c] = static_cast<unsigned char>(c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) // the multiplication sign is no letter
            fold[c] = static_cast<unsigned char>(c + 32);
    }
    fold[0x8A] = 0x9A; // Š
    fold[0x8C] = 0x9C; // Œ
    fold[0x8E] = 0x9E; // Ž
    fold[0x9F] = 0xFF; // Ÿ
    return fold;
}
constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (kFold[static_cast<unsigned char>(a[i])] != kFold[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

QByteArray folded(QByteArrayView name)
{
    QByteArray result(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        result[i] = char(kFold[static_cast<unsigned char>(name[i])]);
    return result;
}

// The folded name in the buffer when it fits, so that looking up a name
// allocates nothing: a hostile file may hold millions of key lines.
template <qsizetype N>
QByteArray foldedInto(QByteArrayView name, char (&buffer)[N])
{
    if (name.size() > N)
        return folded(name);
    for (qsizetype i = 0; i < name.size(); ++i)
        buffer[i] = char(kFold[static_cast<unsigned char>(name[i])]);
    return QByteArray::fromRawData(buffer, name.size());
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The position of the first CR or LF at or after pos, or size. Eight bytes
// at a time, as a file may be one line of 100 MB.
inline qsizetype findLineEnd(const char *data, qsizetype pos, qsizetype size)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const auto hasZeroByte = [](quint64 v) { return ((v - ones) & ~v & highs) != 0; };
    while (pos + 8 <= size) {
        quint64 word;
        std::memcpy(&word, data + pos, 8);
        if (hasZeroByte(word ^ (ones * '\n')) || hasZeroByte(word ^ (ones * '\r')))
            break;
        pos += 8;
    }
    while (pos < size && data[pos] != '\n' && data[pos] != '\r')
        ++pos;
    return pos;
}

// One line of whole contents: its text is [begin, end), its line end [end, next).
struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// The line starting at pos; it ends at CR LF, LF or a lone CR.
Line lineAt(QByteArrayView contents, qsizetype pos)
{
    const char *data = contents.data();
    const qsizetype size = contents.size();
    const qsizetype end = findLineEnd(data, pos, size);
    qsizetype next = end;
    if (next < size)
        next += (data[next] == '\r' && next + 1 < size && data[next + 1] == '\n') ? 2 : 1;
    return {pos, end, next};
}

// What a line holds, by its first character after blanks.
struct LineParts {
    enum Kind { Other, Header, Key } kind = Other;
    QByteArrayView name;      // trimmed section or key name
    qsizetype valueBegin = 0; // for a key: just after its "=", within the line
};

inline LineParts partsOf(QByteArrayView line)
{
    LineParts parts;
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i == line.size() || line[i] == ';')
        return parts;
    if (line[i] == '[') {
        const QByteArrayView rest = line.sliced(i + 1);
        const qsizetype close = rest.indexOf(']');
        parts.kind = LineParts::Header;
        parts.name = trimmed(close < 0 ? rest : rest.first(close));
        return parts;
    }
    qsizetype equals = i;
    while (equals < line.size() && line[equals] != '=')
        ++equals;
    if (equals == line.size())
        return parts;
    parts.kind = LineParts::Key;
    parts.name = trimmed(line.sliced(i, equals - i));
    parts.valueBegin = equals + 1;
    return parts;
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// A key's value as a read returns it: cut at a NUL, trimmed, without one
// pair of matching quotes around it.
QByteArrayView readValue(QByteArrayView value)
{
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value = value.first(nul);
    value = trimmed(value);
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value;
}

// A value as a write stores it: one line, and inside quotes when reading
// would otherwise change it.
QByteArray storedValue(QByteArrayView value)
{
    QByteArray line = value.toByteArray();
    const qsizetype nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    line.replace('\r', ' ').replace('\n', ' ');
    if (readValue(line) != QByteArrayView(line))
        line = '"' + line + '"';
    return line;
}

// The line end that lines added to these contents get: the file's own,
// taken from its first line, or CR LF for a file without one.
QByteArrayView lineEndOf(QByteArrayView contents)
{
    const Line first = lineAt(contents, 0);
    if (first.next == first.end)
        return "\r\n";
    return contents.sliced(first.end, first.next - first.end);
}

// Where a key is, or where it would go, in the first section of its name.
struct KeySearch {
    bool sectionFound = false;
    Line header; // the section's header line
    bool keyFound = false;
    Line keyLine;             // the key's line
    qsizetype valueBegin = 0; // just after the key's "="
    bool hasKeys = false;
    Line lastKey; // the section's last key line, when the key is missing
};

KeySearch searchKey(QByteArrayView contents, QByteArrayView section, QByteArrayView key)
{
    KeySearch found;
    qsizetype pos = 0;
    while (pos < contents.size()) {
        const Line line = lineAt(contents, pos);
        pos = line.next;
        const LineParts parts = partsOf(contents.sliced(line.begin, line.end - line.begin));
        if (parts.kind == LineParts::Header) {
            if (found.sectionFound)
                break; // the end of the first section of that name
            if (sameName(parts.name, section)) {
                found.sectionFound = true;
                found.header = line;
            }
        } else if (parts.kind == LineParts::Key && found.sectionFound) {
            found.hasKeys = true;
            found.lastKey = line;
            if (sameName(parts.name, key)) {
                found.keyFound = true;
                found.keyLine = line;
                found.valueBegin = line.begin + parts.valueBegin;
                break;
            }
        }
    }
    return found;
}

constexpr qsizetype kNotedKeys = 4096;

} // namespace

ProfileReader::ProfileReader(QByteArray contents) : m_contents(std::move(contents))
{ }

ProfileReader::Section ProfileReader::findSection(QByteArrayView name) const
{
    Section section;
    const QByteArrayView contents(m_contents);
    qsizetype pos = 0;
    while (pos < contents.size() && !section.found) {
        const Line line = lineAt(contents, pos);
        pos = line.next;
        const LineParts parts = partsOf(contents.sliced(line.begin, line.end - line.begin));
        if (parts.kind == LineParts::Header && sameName(parts.name, name))
            section.found = true;
    }
    if (!section.found)
        return section;
    section.lines.begin = pos;
    section.notedUpTo = -1; // every key of the section noted, unless set below
    QByteArray previousKey; // a run of lines of one key, as hostile files hold, costs no lookups
    bool hasPreviousKey = false;
    while (pos < contents.size()) {
        const Line line = lineAt(contents, pos);
        const LineParts parts = partsOf(contents.sliced(line.begin, line.end - line.begin));
        if (parts.kind == LineParts::Header)
            break; // the end of the first section of that name
        if (parts.kind == LineParts::Key && section.notedUpTo < 0) {
            char buffer[64];
            const QByteArray key = foldedInto(parts.name, buffer);
            if (hasPreviousKey && key == previousKey) {
                pos = line.next;
                continue;
            }
            previousKey = QByteArray(key.constData(), key.size());
            hasPreviousKey = true;
            if (!section.keys.contains(key)) {
                if (section.keys.size() == kNotedKeys) {
                    section.notedUpTo = line.begin;
                } else {
                    const qsizetype begin = line.begin + parts.valueBegin;
                    section.keys.insert(QByteArray(key.constData(), key.size()), Span{begin, line.end});
                }
            }
        }
        pos = line.next;
    }
    section.lines.end = pos;
    return section;
}

std::optional<QByteArray> ProfileReader::value(QByteArrayView sectionName, QByteArrayView key)
{
    const QByteArray sectionKey = folded(sectionName);
    auto section = m_sections.find(sectionKey);
    if (section == m_sections.end())
        section = m_sections.insert(sectionKey, findSection(sectionName));
    if (!section->found)
        return std::nullopt;

    const QByteArrayView contents(m_contents);
    const auto noted = section->keys.constFind(folded(key));
    if (noted != section->keys.constEnd())
        return readValue(contents.sliced(noted->begin, noted->end - noted->begin)).toByteArray();
    if (section->notedUpTo < 0)
        return std::nullopt;
    // A section of more keys than were noted: look in the rest of it.
    for (qsizetype pos = section->notedUpTo; pos < section->lines.end;) {
        const Line line = lineAt(contents, pos);
        pos = line.next;
        const LineParts parts = partsOf(contents.sliced(line.begin, line.end - line.begin));
        if (parts.kind == LineParts::Key && sameName(parts.name, key))
            return readValue(contents.sliced(line.begin + parts.valueBegin, line.end - line.begin - parts.valueBegin))
                .toByteArray();
    }
    return std::nullopt;
}

QByteArray withProfileValue(QByteArrayView contents, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const QByteArray line = storedValue(value);

    const KeySearch found = searchKey(contents, section, key);
    QByteArray result;
    result.reserve(contents.size() + section.size() + key.size() + line.size() + 8);
    if (found.keyFound) {
        // Everything up to the "=" stays as the file has it.
        result.append(contents.first(found.valueBegin));
        result.append(line);
        result.append(contents.sliced(found.keyLine.end));
        return result;
    }

    const QByteArrayView lineEnd = lineEndOf(contents);
    if (found.sectionFound) {
        const Line after = found.hasKeys ? found.lastKey : found.header;
        result.append(contents.first(after.next));
        if (after.next == after.end) // the last line of the file had no line end
            result.append(lineEnd);
        result.append(key).append('=').append(line).append(lineEnd);
        result.append(contents.sliced(after.next));
        return result;
    }

    result.append(contents);
    if (!result.isEmpty() && !result.endsWith('\n') && !result.endsWith('\r'))
        result.append(lineEnd);
    result.append('[').append(section).append(']').append(lineEnd);
    result.append(key).append('=').append(line).append(lineEnd);
    return result;
}

namespace {

QString fromUtf16(QByteArrayView bytes, bool bigEndian)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        *out++ = QChar(char16_t(bigEndian ? first << 8 | second : second << 8 | first));
    }
    return text;
}

QByteArray toUtf16(QStringView text, bool bigEndian)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        *out++ = bigEndian ? high : low;
        *out++ = bigEndian ? low : high;
    }
    return bytes;
}

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LEMark[] = "\xFF\xFE";
constexpr char kUtf16BEMark[] = "\xFE\xFF";

} // namespace

ProfileDocument ProfileDocument::fromFileBytes(QByteArrayView bytes)
{
    ProfileDocument document;
    if (bytes.startsWith(kUtf8Mark)) {
        document.m_encoding = Utf8WithMark;
        document.m_text = bytes.sliced(3).toByteArray();
    } else if (bytes.startsWith(kUtf16LEMark) || bytes.startsWith(kUtf16BEMark)) {
        const bool bigEndian = bytes.startsWith(kUtf16BEMark);
        document.m_encoding = bigEndian ? Utf16BE : Utf16LE;
        document.m_text = fromUtf16(bytes.sliced(2), bigEndian).toUtf8();
    } else {
        document.m_text = bytes.toByteArray();
    }
    return document;
}

QByteArray ProfileDocument::encoded(const QString &text) const
{
    return m_encoding == Ansi ? encodeProfileText(text) : text.toUtf8();
}

std::optional<QString> ProfileDocument::value(const QString &section, const QString &key)
{
    if (!m_reader)
        m_reader.emplace(m_text);
    const std::optional<QByteArray> bytes = m_reader->value(encoded(section), encoded(key));
    if (!bytes)
        return std::nullopt;
    // At most 2047 characters; a character beyond the 16-bit range is one.
    QString text = decodeProfileText(*bytes);
    qsizetype end = 0;
    for (qsizetype count = 0; count < kProfileValueMax && end < text.size(); ++count)
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    text.truncate(end);
    return text;
}

void ProfileDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    m_reader.reset();
    m_text = withProfileValue(m_text, encoded(section), encoded(key), encoded(value));
}

QByteArray ProfileDocument::fileBytes() const
{
    switch (m_encoding) {
    case Ansi: return m_text;
    case Utf8WithMark: return kUtf8Mark + m_text;
    case Utf16LE: return kUtf16LEMark + toUtf16(fromUtf8Text(m_text), false);
    case Utf16BE: return kUtf16BEMark + toUtf16(fromUtf8Text(m_text), true);
    }
    return m_text;
}

#include "settings/ProfileFile.h"

#include "core/FileStore.h"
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

// Cuts a stream of pieces into lines, with the same line ends as lineAt.
// Reading needs only a line's start, so of a line longer than 64 KB only
// the first 64 KB are kept. Empty lines hold nothing and are skipped.
class LineSplitter {
public:
    static constexpr qsizetype kKept = 64 * 1024;

    // Calls onLine with each line completed by this piece; false as soon as
    // onLine returns false.
    template <class OnLine>
    bool feed(QByteArrayView piece, OnLine &&onLine)
    {
        const char *data = piece.data();
        const qsizetype size = piece.size();
        qsizetype pos = 0;
        if (m_afterCr && size > 0) {
            m_afterCr = false;
            if (data[0] == '\n')
                pos = 1; // the LF of a CR LF split between two pieces
        }
        while (pos < size) {
            const qsizetype end = findLineEnd(data, pos, size);
            if (end == size) {
                keep(piece.sliced(pos));
                return true;
            }
            bool more = true;
            if (m_partial.isEmpty()) {
                if (end > pos)
                    more = onLine(piece.sliced(pos, end - pos));
            } else {
                keep(piece.sliced(pos, end - pos));
                more = onLine(QByteArrayView(m_partial));
                m_partial.clear();
            }
            pos = end + 1;
            if (data[end] == '\r') {
                if (pos == size)
                    m_afterCr = true;
                else if (data[pos] == '\n')
                    ++pos;
            }
            if (!more)
                return false;
        }
        return true;
    }

    // The last line, when the stream does not end with a line end.
    template <class OnLine>
    void finish(OnLine &&onLine)
    {
        if (!m_partial.isEmpty())
            onLine(QByteArrayView(m_partial));
        m_partial.clear();
    }

private:
    void keep(QByteArrayView text)
    {
        m_partial.append(text.first(std::min(text.size(), kKept - m_partial.size())));
    }

    QByteArray m_partial;
    bool m_afterCr = false;
};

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

// A key's value as a read returns it: cut at a NUL, trimmed, at most 2047
// characters.
QByteArray readValue(QByteArrayView value)
{
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value = value.first(nul);
    value = trimmed(value);
    return value.first(std::min(value.size(), kProfileValueMax)).toByteArray();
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
    Line header;              // the section's header line
    bool keyFound = false;
    Line keyLine;             // the key's line
    qsizetype valueBegin = 0; // just after the key's "="
    bool hasKeys = false;
    Line lastKey;             // the section's last key line, when the key is missing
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

constexpr qsizetype kMaxNames = 4096;

} // namespace

ProfileIndex ProfileIndex::ofContents(QByteArrayView contents)
{
    ProfileIndex index;
    LineSplitter lines;
    const auto add = [&index](QByteArrayView line) { return index.addLine(line); };
    if (lines.feed(contents, add))
        lines.finish(add);
    return index;
}

ProfileIndex ProfileIndex::ofFile(const QString &fileName)
{
    ProfileIndex index;
    LineSplitter lines;
    const auto add = [&index](QByteArrayView line) { return index.addLine(line); };
    bool more = true;
    const auto status = readRegularFile(fileName, [&](QByteArrayView piece) {
        more = lines.feed(piece, add);
        return more;
    });
    if (status != FileContents::Read)
        return ProfileIndex();
    if (more)
        lines.finish(add);
    return index;
}

bool ProfileIndex::addLine(QByteArrayView line)
{
    const LineParts parts = partsOf(line);
    if (parts.kind == LineParts::Header) {
        m_current = nullptr;
        m_hasLastKey = false;
        QByteArray name = folded(parts.name);
        if (m_sections.contains(name))
            return true; // a repeated section: the first one counts
        if (m_names == kMaxNames)
            return false;
        ++m_names;
        m_current = &m_sections[name];
        return true;
    }
    if (parts.kind != LineParts::Key || !m_current)
        return true;

    char buffer[64];
    const QByteArray name = foldedInto(parts.name, buffer);
    // An empty name is a name too: only a previous key line can be repeated.
    if ((m_hasLastKey && name == m_lastKey) || m_current->contains(name))
        return true; // a repeated key: the first one counts
    m_lastKey = QByteArray(name.constData(), name.size());
    m_hasLastKey = true;
    if (m_names == kMaxNames)
        return false;
    ++m_names;
    m_current->insert(m_lastKey, readValue(line.sliced(parts.valueBegin)));
    return true;
}

std::optional<QByteArray> ProfileIndex::value(QByteArrayView section, QByteArrayView key) const
{
    const auto keys = m_sections.constFind(folded(section));
    if (keys == m_sections.constEnd())
        return std::nullopt;
    const auto value = keys->constFind(folded(key));
    if (value == keys->constEnd())
        return std::nullopt;
    return *value;
}

QByteArray withProfileValue(QByteArrayView contents, QByteArrayView section, QByteArrayView key,
                            QByteArrayView value)
{
    QByteArray line = value.toByteArray();
    const qsizetype nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    line.replace('\r', ' ').replace('\n', ' ');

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

bool writeProfileString(const QString &section, const QString &key, const QString &value,
                        const QString &fileName)
{
    const FileContents file = readRegularFile(fileName);
    if (file.status == FileContents::Unusable)
        return false;
    return replaceFileContents(fileName, withProfileValue(file.bytes, toWindows1252(section),
                                                          toWindows1252(key), toWindows1252(value)));
}

void flushProfile(const QString &fileName)
{
    syncFile(fileName);
}

#pragma once
// Reading and writing single keys of an initialisation file the way the
// Windows profile functions do for the files users have:
//
// - "[Section]" lines open sections; "key=value" lines inside them hold keys.
//   Lines starting with ";" are comments. Section and key names match without
//   regard to letter case (Windows-1252 letters, umlauts included).
// - Names and values are read with surrounding spaces and tabs removed; a
//   value read is cut at a NUL byte, loses one pair of matching quotes ("..."
//   or '...') around it, and is cut after 2047 characters.
// - Repeated sections or keys: the first one counts, for reading and writing.
// - Lines may end in CR LF, LF or CR, mixed freely. New files get CR LF.
// - A write replaces the value of the first matching key in place, adds a
//   missing key after the last key of its section and a missing section at
//   the end of the file; every other byte of the file stays as it was. A
//   value that reading would change (blanks around it, or quotes around it)
//   is written inside a pair of quotes, so it reads back as written.
// - A file that starts with a byte-order mark (UTF-8, UTF-16 LE or BE) is
//   read in that encoding and written back in it, with the same mark. In any
//   other file each value is Windows-1252 when every character fits, else
//   UTF-8, and is read as UTF-8 when its bytes are multi-byte UTF-8.
//
// Do not replace this by QSettings: it escapes backslashes, reads only UTF-8,
// splits values at commas and treats keys case-sensitively.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <optional>

// The most characters a read returns (a 2048-byte buffer with its NUL).
inline constexpr qsizetype kProfileValueMax = 2047;

// --- On 8-bit text in memory --------------------------------------------------

// Finds keys in 8-bit text. A section is looked for when first asked for and
// the keys of its first occurrence noted, so a run of reads costs about one
// pass even on a huge file. At most 4096 keys of a section are noted, as
// noting more could take more memory than the file; a key beyond them is
// looked for in the rest of the section.
class ProfileReader {
public:
    explicit ProfileReader(QByteArray contents = QByteArray());

    // The key's value as a read returns it (blanks, quotes and anything from a
    // NUL on removed; not yet cut to 2047 characters), or nothing when the
    // section or the key is missing.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key);

private:
    struct Span {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    struct Section {
        bool found = false;
        Span lines;                   // the section's lines after its header
        QHash<QByteArray, Span> keys; // folded key name -> raw value
        qsizetype notedUpTo = 0;      // keys after this were not noted
    };
    Section findSection(QByteArrayView section) const;

    QByteArray m_contents;
    QHash<QByteArray, Section> m_sections; // by folded name, the ones asked for
};

// The contents with the key set to value. A value is one line: it is cut at
// a NUL byte and its line breaks become spaces, so it cannot add lines.
QByteArray withProfileValue(QByteArrayView contents, QByteArrayView section, QByteArrayView key, QByteArrayView value);

// --- On a whole file ----------------------------------------------------------

// An options file's text between reading and writing it.
class ProfileDocument {
public:
    enum Encoding { Ansi, Utf8WithMark, Utf16LE, Utf16BE };

    // An empty document, for a missing file.
    ProfileDocument() = default;
    // The document in a file's bytes, whatever their encoding.
    static ProfileDocument fromFileBytes(QByteArrayView bytes);

    // The key's value, or nothing when the section or the key is missing.
    std::optional<QString> value(const QString &section, const QString &key);
    void setValue(const QString &section, const QString &key, const QString &value);

    // The bytes of the file: the same encoding and mark as read.
    QByteArray fileBytes() const;
    Encoding encoding() const { return m_encoding; }

private:
    QByteArray encoded(const QString &text) const;

    Encoding m_encoding = Ansi;
    // 8-bit text: UTF-8 for a file with a mark. A UTF-16 file's broken
    // surrogate pair or odd last byte does not survive the way through it.
    QByteArray m_text;
    std::optional<ProfileReader> m_reader; // over m_text; dropped by a write
};

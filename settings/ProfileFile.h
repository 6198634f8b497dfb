#pragma once
// Reading and writing single keys of an initialisation file the way the
// Windows profile functions do for the files users have:
//
// - "[Section]" lines open sections; "key=value" lines inside them hold keys.
//   Lines starting with ";" are comments. Section and key names match without
//   regard to letter case (Windows-1252 letters, umlauts included).
// - Names and values are read with surrounding spaces and tabs removed; a
//   value read is cut at a NUL byte and after 2047 characters.
// - Repeated sections or keys: the first one counts, for reading and writing.
// - Lines may end in CR LF, LF or CR, mixed freely. New files get CR LF.
// - A write replaces the value of the first matching key in place, adds a
//   missing key after the last key of its section and a missing section at
//   the end of the file; every other byte of the file stays as it was.
// - Text is Windows-1252; a character without a Windows-1252 form is
//   stored as "?".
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

// On file contents in memory; names and values are Windows-1252 bytes.

// The keys of a file, noted in one pass over it, so that a run of reads
// costs one pass even on a huge file: the first section of each name and,
// in it, the first value of each key, as a read returns it. A file with more
// than 4096 section and key names is noted up to that point only; no real
// options file comes near it, and noting more could take more memory than
// the file.
class ProfileIndex {
public:
    static ProfileIndex ofContents(QByteArrayView contents);
    // A file that is missing or is not a regular file gives an empty index.
    static ProfileIndex ofFile(const QString &fileName);

    // The key's value, or nothing when the section or the key is missing.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;

private:
    bool addLine(QByteArrayView line); // false once nothing more can be noted

    using Keys = QHash<QByteArray, QByteArray>; // folded key name -> value
    QHash<QByteArray, Keys> m_sections;          // by folded name
    Keys *m_current = nullptr;                   // the section being read, if noted
    QByteArray m_lastKey;                        // folded name of the previous key line
    bool m_hasLastKey = false;                   // false until the section's first key line
    qsizetype m_names = 0;
};

// The contents with the key set to value. A value is one line: it is cut at
// a NUL byte and its line breaks become spaces, so it cannot add lines.
QByteArray withProfileValue(QByteArrayView contents, QByteArrayView section, QByteArrayView key,
                            QByteArrayView value);

// On the file at a path. A file that is missing or is not a regular file
// reads as empty.

// Sets the key in the file, creating file, section and key as needed. Returns
// false, leaving the file as it was, when the file cannot be written.
bool writeProfileString(const QString &section, const QString &key, const QString &value,
                        const QString &fileName);

// Puts what was written to the file on the disk; failures are ignored.
void flushProfile(const QString &fileName);

#pragma once
// An initialisation file opened by name: reads and writes single keys.
// Making one does not touch the file. The file is read once, at the first
// read or write; reads see the writes made since. Writes are collected and
// put into the file together, in one durable replacement, by UpdateFile or
// else when the object is released, so the file never holds a part of them.

#include "settings/ProfileFile.h"

#include <QString>
#include <optional>

class IniFile {
public:
    explicit IniFile(QString fileName);
    // Puts writes not yet put into the file there; a failure then goes
    // unreported, so callers that care call UpdateFile first.
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    // The key's value (at most 2047 characters), or the default when the
    // file, the section or the key is missing.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue);
    // The key's value by the integer syntax; the default when it has none.
    qint32 ReadInteger(const QString &section, const QString &key, qint32 defaultValue);
    // True when the key's integer value is not 0; the default when it has none.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue);

    // Each throws EIniFileException "In <file> kann nicht geschrieben werden"
    // when the file cannot be read to be written; when a folder stands at the
    // file's path, the message says so (": Unter diesem Namen liegt ein Ordner").
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, qint32 value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // Puts the writes into the file, durably. Throws EIniFileException
    // "In <file> kann nicht geschrieben werden" when the file cannot be
    // written; it then keeps what it held.
    void UpdateFile();

private:
    bool load(); // false when something stands at the path that is no readable file
    [[noreturn]] void throwWriteError() const;

    QString m_fileName;
    std::optional<ProfileDocument> m_document; // the file as read, with the writes
    bool m_unusable = false;                   // something stands at the path that is no readable file
    bool m_pending = false;
};

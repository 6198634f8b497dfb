#pragma once
// An initialisation file opened by name: reads and writes single keys.
// Making one does not touch the file. Reads see the file as it was at the
// first read after making the object or after its latest write, so a run of
// reads reads the file once. Each write is complete on disk when it returns;
// releasing (destroying) an object that wrote makes the writes durable.

#include "settings/ProfileFile.h"

#include <QString>
#include <optional>

class IniFile {
public:
    explicit IniFile(QString fileName);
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
    // when the key cannot be written; the file then stays as it was.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, qint32 value);
    void WriteBool(const QString &section, const QString &key, bool value);

private:
    QString m_fileName;
    std::optional<ProfileIndex> m_index; // what reads see; dropped by a write
    bool m_written = false;
};

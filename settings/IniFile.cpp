/*
 * Serves single keys of an initialisation file from one ProfileDocument held in memory. Reads and
 * writes both go through load(), which fills that document on first use, and the integer and bool
 * forms are built on the string forms. A write changes only the document and sets m_pending;
 * UpdateFile or the destructor then replaces the whole file.
 */
#include "settings/IniFile.h"

#include "core/Exceptions.h"
#include "core/FileStore.h"
#include "core/StrToInt.h"

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName))
{ }

IniFile::~IniFile()
{
    // m_pending is set only after load() has succeeded, so m_document holds a value here.
    if (m_pending)
        (void)makeFileStore()->replaceFileContents(m_fileName, m_document->fileBytes());
}

bool IniFile::load()
{
    if (m_document)
        return true;
    if (m_unusable)
        return false;
    const FileContents file = makeFileStore()->readRegularFile(m_fileName);
    if (file.status == FileContents::Unusable) {
        m_unusable = true; // read once, as for a file
        return false;
    }
    m_document = ProfileDocument::fromFileBytes(file.bytes);
    return true;
}

void IniFile::throwWriteError() const
{
    throw EIniFileException(QStringLiteral("In %1 kann nicht geschrieben werden").arg(m_fileName));
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    if (load()) { // something unusable at the path reads as a missing file
        if (std::optional<QString> value = m_document->value(section, key))
            return *value;
    }
    return defaultValue.left(kProfileValueMax);
}

qint32 IniFile::ReadInteger(const QString &section, const QString &key, qint32 defaultValue)
{
    return tryStrToInt(ReadString(section, key, QString())).value_or(defaultValue);
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool defaultValue)
{
    // A stored 2 or -1 reads as true; text that is no integer gives the default, carried through
    // as 1 or 0.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    if (!load())
        throwWriteError();
    m_document->setValue(section, key, value);
    m_pending = true;
}

void IniFile::WriteInteger(const QString &section, const QString &key, qint32 value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::UpdateFile()
{
    if (!m_pending)
        return;
    // The document keeps its writes after a failure, so a later WriteString sets m_pending again
    // and the next attempt carries the earlier ones too.
    m_pending = false; // tried once; a failure is reported here, not again on release
    if (!makeFileStore()->replaceFileContents(m_fileName, m_document->fileBytes()))
        throwWriteError();
}

#include "settings/IniFile.h"

#include "core/Exceptions.h"
#include "core/StrToInt.h"
#include "core/Windows1252.h"

IniFile::IniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

IniFile::~IniFile()
{
    if (m_written)
        flushProfile(m_fileName);
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    if (!m_index)
        m_index = ProfileIndex::ofFile(m_fileName);
    if (const auto value = m_index->value(toWindows1252(section), toWindows1252(key)))
        return fromWindows1252(*value);
    return defaultValue.left(kProfileValueMax);
}

qint32 IniFile::ReadInteger(const QString &section, const QString &key, qint32 defaultValue)
{
    return tryStrToInt(ReadString(section, key, QString())).value_or(defaultValue);
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool defaultValue)
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_index.reset();
    if (!writeProfileString(section, key, value, m_fileName))
        throw EIniFileException(QStringLiteral("In %1 kann nicht geschrieben werden").arg(m_fileName));
    m_written = true;
}

void IniFile::WriteInteger(const QString &section, const QString &key, qint32 value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

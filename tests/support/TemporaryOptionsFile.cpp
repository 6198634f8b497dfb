/*
 * Turns an options record into text pairs or fills it with defaults by walking the key table, and
 * keeps one options file in a temporary folder. The constructor points the shared OptionsFileName
 * there and the destructor empties it; reading and writing go through that name.
 */
#include "TemporaryOptionsFile.h"

#include "settings/UTypen.h"

#include <QFile>

#include <type_traits>

QList<std::pair<QString, QString>> keyValues(const TOptions &options)
{
    QList<std::pair<QString, QString>> values;
    forEachKey(options, QString(), [&values](QStringView key, const auto &field, const auto &) {
        using Field = std::remove_cvref_t<decltype(field)>;
        // A bool is promoted to int here, so true becomes "1" and false "0".
        if constexpr (std::is_same_v<Field, bool> || std::is_same_v<Field, qint32>)
            values.append({key.toString(), QString::number(field)});
        else
            values.append({key.toString(), field.toQString()});
    });
    return values;
}

TOptions optionsAtDefaults(const QString &defaultSoundFile)
{
    TOptions options;
    forEachKey(options, defaultSoundFile, [](QStringView, auto &field, const auto &fallback) { field = fallback; });
    return options;
}

TemporaryOptionsFile::TemporaryOptionsFile()
{
    OptionsFileName = dir.filePath(QStringLiteral("options.ini"));
}

TemporaryOptionsFile::~TemporaryOptionsFile()
{
    OptionsFileName.clear();
}

bool TemporaryOptionsFile::write(const QByteArray &contents) const
{
    QFile file(OptionsFileName);
    // WriteOnly on its own truncates, so shorter contents leave no old tail behind.
    return dir.isValid() && file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray TemporaryOptionsFile::read() const
{
    QFile file(OptionsFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#include "TemporaryOptionsFile.h"

#include "settings/UTypen.h"

#include <QFile>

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
    return dir.isValid() && file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray TemporaryOptionsFile::read() const
{
    QFile file(OptionsFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

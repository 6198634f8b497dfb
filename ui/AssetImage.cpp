#include "ui/AssetImage.h"

#include <QImageReader>

QPixmap assetPixmap(const QString &path, const char *format)
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

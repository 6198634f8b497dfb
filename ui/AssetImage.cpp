/*
 * Loads a picture in a stated format, preferring its double-size sibling on dense screens. Both
 * loaders go through assetPixmap(), which falls back to the plain file when the sharp one is
 * absent or unreadable. Fitting a picture to its room happens afterwards, on whichever of the two
 * was loaded.
 */
#include "ui/AssetImage.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

namespace {

QImage readAs(const QString &path, const char *format)
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

bool screensWantTwiceTheSize()
{
    return qRound(qGuiApp->devicePixelRatio()) >= 2
        && qEnvironmentVariableIsEmpty("QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING");
}

} // namespace

QString atTwiceTheSize(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    // A dot before the last slash belongs to a folder, so "a.b/name" becomes "a.b/name@2x". With
    // neither in the path both are -1, and the suffix is appended as well.
    if (dot <= slash)
        return path + QStringLiteral("@2x");
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

QPixmap assetPixmap(const QString &path, const char *format)
{
    if (screensWantTwiceTheSize()) {
        const QString sharp = atTwiceTheSize(path);
        if (QFileInfo::exists(sharp)) {
            QImage image = readAs(sharp, format);
            if (!image.isNull()) {
                image.setDevicePixelRatio(2);
                return QPixmap::fromImage(std::move(image));
            }
        }
    }
    return QPixmap::fromImage(readAs(path, format));
}

QPixmap assetPixmapWithin(const QString &path, const char *format, const QSize &room)
{
    QPixmap picture = assetPixmap(path, format);
    const QSizeF size = picture.deviceIndependentSize();
    if (size.width() > room.width() || size.height() > room.height()) {
        const qreal ratio = picture.devicePixelRatio();
        // The comparison above is in logical pixels, but scaled() works in device pixels: a room
        // of 100 x 50 at ratio 2 allows 200 x 100, and setting the ratio again shows that as 100 x
        // 50.
        picture = picture.scaled(room * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
    }
    return picture;
}

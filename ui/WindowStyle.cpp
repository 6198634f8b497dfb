#include "ui/WindowStyle.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOption>

#include <functional>

namespace {

// An icon that is made by its maker when it is first painted or measured.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size / scale, scale, mode, state); // size is in device pixels
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; } // the style's icons exist; asking makes nothing
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    QIcon icon()
    {
        if (m_make) {
            m_icon = m_make();
            m_make = nullptr;
        }
        return m_icon;
    }

    std::function<QIcon()> m_make;
    QIcon m_icon;
};

// Each byte as two hex digits, low digit first, in memory order: how Qt
// writes numbers into its cache keys.
template <typename T>
QString keyDigits(T value)
{
    static const char digits[] = "0123456789abcdef";
    const auto *bytes = reinterpret_cast<const unsigned char *>(&value);
    QString text;
    for (size_t i = 0; i < sizeof value; ++i) {
        text += QLatin1Char(digits[bytes[i] & 0xf]);
        text += QLatin1Char(digits[bytes[i] >> 4]);
    }
    return text;
}

} // namespace

const QString WindowStyle::FramePicture = QStringLiteral(
    ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");

QString WindowStyle::pixmapCacheKey(const QString &path)
{
    // Path, time of change in seconds, size and the kind of pixmap (0, a
    // plain pixmap). Should Qt ever build the key otherwise, the picture is
    // not found under it and Fusion reads it itself, as it would anyway.
    const QFileInfo info(path);
    return QStringLiteral("qt_pixmap") + info.absoluteFilePath()
        + keyDigits<uint>(uint(info.lastModified().toSecsSinceEpoch())) + keyDigits<quint64>(quint64(info.size()))
        + keyDigits<uint>(0);
}

void WindowStyle::prepareFramePicture() const
{
    m_framePicturePrepared = true;
    if (!baseStyle() || baseStyle()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        return; // only Fusion paints with this picture
    const QString key = pixmapCacheKey(FramePicture);
    QPixmap cached;
    if (!QFileInfo::exists(FramePicture) || QPixmapCache::find(key, &cached))
        return;
    QImageReader reader(FramePicture, "PNG");
    reader.setAutoDetectImageFormat(false); // as assetPixmap(), but never the @2x picture: Fusion takes this one
    const QImage picture = reader.read();
    if (!picture.isNull())
        QPixmapCache::insert(key, QPixmap::fromImage(picture));
}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    if (element == PE_FrameGroupBox && !m_framePicturePrepared)
        prepareFramePicture();
    if (element != PE_FrameGroupBox || !option || !painter || option->rect.height() <= BandHeight) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Each band draws the whole frame, clipped to its rows: the frame's
    // geometry is the same in every band, so the pixels are those of one draw.
    const QRect frame = option->rect;
    for (int top = frame.top(); top <= frame.bottom(); top += BandHeight) {
        painter->save();
        painter->setClipRect(QRect(frame.left(), top, frame.width(), BandHeight), Qt::IntersectClip);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        painter->restore();
    }
}

QIcon WindowStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The option and the widget may be gone by the time the icon is painted;
    // the style's own icon does not depend on them.
    QPointer<QStyle> base = baseStyle();
    return QIcon(
        new DeferredIconEngine([base, standardIcon] { return base ? base->standardIcon(standardIcon) : QIcon(); }));
}

void applyWindowStyle()
{
    QApplication::setStyle(new WindowStyle); // over the default style; the application owns it
}

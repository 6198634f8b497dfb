#pragma once
// The style the program's windows are painted with: the platform's own, with
// changes in how it works, none in how it looks.

#include <QProxyStyle>

class WindowStyle : public QProxyStyle {
public:
    // Rows of a group box frame painted at once; below the painter's threshold of 96.
    static constexpr int BandHeight = 64;

    using QProxyStyle::QProxyStyle;

    // Qt's raster painter hands a fill of 96 or more rows that it cannot do in
    // one plain copy to a pool of helper threads, and keeps those threads for
    // 30 s. The tall group boxes' frames are such fills (a small picture
    // stretched along the sides), so painting the main window would start two
    // threads that then idle. The frame is painted in bands of fewer rows,
    // with the same pixels, so all painting stays on the one thread.
    // Fusion also reads the frame's picture, one of Qt's own, without naming
    // its kind; Qt then loads every image plugin it has (JPEG, GIF, ICO, SVG)
    // to ask each whether it knows the file. The picture is read here as the
    // PNG it is, before the first frame is painted, into Qt's pixmap cache
    // where Fusion finds it.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // A menu bar asks for the icon of its extension button when it is made,
    // a button it shows only when its menus do not fit. Reading that icon
    // loads the image plugins too. It is read when it is first painted instead.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // The picture Fusion paints group box frames with, and the key under
    // which QPixmap::load keeps a picture file in Qt's pixmap cache.
    static const QString FramePicture;
    static QString pixmapCacheKey(const QString &path);

private:
    void prepareFramePicture() const;
    mutable bool m_framePicturePrepared = false;
};

// Makes WindowStyle, over the platform's default style, the style of the
// application. Call once the QApplication exists, before the first window.
void applyWindowStyle();

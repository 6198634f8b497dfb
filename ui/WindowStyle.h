#pragma once
// The style the program's windows are painted with: the platform's own, with
// one change in how a group box's frame is painted, not in how it looks.

#include <QProxyStyle>

// Qt's raster painter hands a fill of 96 or more rows that it cannot do in
// one plain copy to a pool of helper threads, and keeps those threads for
// 30 s. The tall group boxes' frames are such fills (a small picture stretched
// along the sides), so painting the main window would start two threads that
// then idle. This style paints the frame in bands of fewer rows, with the
// same pixels, so all painting stays on the one thread.
class BandedFrameStyle : public QProxyStyle {
public:
    // Rows painted at once; below the painter's threshold of 96.
    static constexpr int BandHeight = 64;

    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

// Makes BandedFrameStyle, over the platform's default style, the style of the
// application. Call once the QApplication exists, before the first window.
void applyWindowStyle();

#pragma once
// Two details of the main window's look that the desktop's own style draws
// differently: a group box's caption sits in its frame line, interrupting it,
// and a menu's separator line has room of its own, so that it shows even as
// the first line of a menu. Everything else is the desktop's style.

#include <QProxyStyle>

class ClassicLookStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Based on the desktop's default style.
    ClassicLookStyle();

    // The caption's distance from the frame's left edge, and the gap in the
    // line on either side of it.
    static constexpr int CaptionIndent = 8;
    static constexpr int CaptionGap = 2;
    // The height of a separator line's row in a menu.
    static constexpr int MenuSeparatorHeight = 9;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
};

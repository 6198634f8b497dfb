#include "ui/WindowStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

void BandedFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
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

void applyWindowStyle()
{
    QApplication::setStyle(new BandedFrameStyle); // over the default style; the application owns it
}

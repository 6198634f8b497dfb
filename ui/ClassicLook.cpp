/*
 * Paints captioned, framed group boxes itself and gives plain menu separators a minimum height,
 * leaving everything else to the base style. The caption and frame rectangles are worked out in
 * subControlRect(), and drawComplexControl() asks for those same rectangles, so layout and
 * painting agree. Both first ask captionedGroupBox() whether the box qualifies; a null answer
 * sends the call on to the base style.
 */
#include "ui/ClassicLook.h"

#include <QPainter>
#include <qdrawutil.h>
#include <QStyleOption>

namespace {

// A framed group box with a caption; a flat one or one with a check box is
// left to the base style.
const QStyleOptionGroupBox *captionedGroupBox(const QStyleOptionComplex *option)
{
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    // The cast gives null for a null option or one of another type, so that is tested before any
    // field is read.
    if (!box || box->text.isEmpty() || (box->subControls & QStyle::SC_GroupBoxCheckBox)
        || (box->features & QStyleOptionFrame::Flat))
        return nullptr;
    return box;
}

} // namespace

ClassicLookStyle::ClassicLookStyle() = default;

QRect ClassicLookStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                                       const QWidget *widget) const
{
    if (control == CC_GroupBox) {
        if (const QStyleOptionGroupBox *box = captionedGroupBox(option)) {
            const QFontMetrics &metrics = box->fontMetrics;
            switch (subControl) {
            case SC_GroupBoxLabel: {
                // With TextShowMnemonic the ampersand is not measured, so "&Zeit" is as wide as
                // "Zeit", matching how the caption is drawn.
                const int width = metrics.size(Qt::TextShowMnemonic, box->text).width();
                return QRect(box->rect.left() + CaptionIndent, box->rect.top(), width, metrics.height())
                    .intersected(box->rect);
            }
            case SC_GroupBoxFrame: {
                // The frame's top line runs through the caption's middle.
                QRect frame = box->rect;
                // Only the top edge moves. With the box's top at 0 and a font height of 14, the
                // line runs at 7 and the bottom stays where it was.
                frame.setTop(box->rect.top() + metrics.height() / 2);
                return frame;
            }
            // The contents rectangle, among others, still comes from the base style.
            default: break;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

void ClassicLookStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                          const QWidget *widget) const
{
    const QStyleOptionGroupBox *box = control == CC_GroupBox ? captionedGroupBox(option) : nullptr;
    if (!box) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect label = subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, widget);
    if (box->subControls & SC_GroupBoxFrame) {
        // An etched line, drawn here: the desktop's style may place its own
        // frame below the caption whatever rectangle it is given.
        painter->save();
        // The line stops short of the caption on both sides.
        painter->setClipRegion(QRegion(box->rect) - label.adjusted(-CaptionGap, 0, CaptionGap, 0));
        // Sunken with line width 1 and no middle line: a dark and a light line side by side make
        // the groove.
        qDrawShadeRect(painter, subControlRect(CC_GroupBox, box, SC_GroupBoxFrame, widget), box->palette, true, 1, 0);
        painter->restore();
    }
    // This has to come after restore(): the clip set for the line leaves out the caption's own
    // rectangle, so text drawn under it would not appear.
    if (box->subControls & SC_GroupBoxLabel) {
        int flags = Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignVCenter;
        // Where the style does not underline shortcuts, the underline is dropped; the ampersand
        // stays hidden either way.
        if (!styleHint(SH_UnderlineShortcut, box, widget))
            flags |= Qt::TextHideMnemonic;
        drawItemText(painter, label, flags, box->palette, box->state & State_Enabled, box->text, QPalette::WindowText);
    }
}

QSize ClassicLookStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                         const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) {
        // A separator with text keeps the base style's height. For one without, the larger height
        // wins: 5 becomes 9, while 12 stays 12.
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator && item->text.isEmpty())
            result.setHeight(std::max(result.height(), MenuSeparatorHeight));
    }
    return result;
}

#pragma once
// The windows were designed with Windows fonts that Linux does not have. Each
// is replaced by a named, metric-compatible or similar font, listed explicitly
// so that no fallback chain can land on a symbol font.
//
//   "MS Sans Serif", 8 pt: the font of every window and control -> Liberation Sans, 11 px
//   "Courier New": the Info window's text                       -> Liberation Mono
//   "Impact": the About window's heading (condensed bold sans)  -> DejaVu Sans Condensed

#include <QFont>

class QLabel;
class QWidget;

// The font of every window and control.
QFont windowFont(int pixelSize = 11, bool bold = false);

// Completes the fonts a form file gives a window and its controls: a form file
// names one family and sizes in points, but the design is in pixels. The
// window gets windowFont(); a control with the dynamic property "pixelSize"
// gets its family from the form, with that family's stand-ins, at that size.
// Bold and underline stay as the form sets them.
void applyDesignFonts(QWidget *window);

// A label that sizes itself to its caption, whose stand-in font runs wider
// than the designed one: its font is narrowed until the caption keeps the
// designed width, so it ends where the design leaves room before the next
// control. Then the label takes its caption's size.
void fitCaptionToDesignedWidth(QLabel *label, int designedWidth);

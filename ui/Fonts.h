#pragma once
// The windows were designed with Windows fonts that Linux does not have. Each
// is replaced by a named, metric-compatible or similar font, listed explicitly
// so that no fallback chain can land on a symbol font.

#include <QFont>

// "MS Sans Serif", 8 pt: the font of every window and control.
QFont windowFont(int pixelSize = 11, bool bold = false);
// "Courier New": the Info window's text.
QFont monospaceFont(int pixelSize);
// "Impact": the About window's heading (a condensed bold sans).
QFont headingFont(int pixelSize);

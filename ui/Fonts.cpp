/*
 * Gives windows and controls explicit font families with sizes in pixels, and narrows captions
 * that run too wide. designFont() is the step shared by window and controls: it replaces family,
 * size and style hint, and keeps the weight and underline of the font passed in.
 */
#include "ui/Fonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace {

struct DesignFamily {
    QStringList families; // the form's family first, then its stand-ins
    QFont::StyleHint hint;
};

DesignFamily designFamily(const QString &family)
{
    if (family == QLatin1String("Liberation Mono"))
        return {{"Liberation Mono", "Courier New", "DejaVu Sans Mono"}, QFont::Monospace};
    if (family == QLatin1String("DejaVu Sans Condensed"))
        return {{"DejaVu Sans Condensed", "DejaVu Sans", "Liberation Sans"}, QFont::SansSerif};
    // Every other family name ends here, so a control never keeps a family that is not listed.
    return {{"Liberation Sans", "Arial", "DejaVu Sans"}, QFont::SansSerif};
}

QFont designFont(QFont font, int pixelSize)
{
    // The family picks the list, so it must be read before setFamilies() replaces it.
    const DesignFamily design = designFamily(font.family());
    font.setFamilies(design.families);
    font.setPixelSize(pixelSize);
    font.setStyleHint(design.hint, QFont::PreferMatch);
    return font;
}

} // namespace

QFont windowFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(bold);
    return designFont(font, pixelSize);
}

void applyDesignFonts(QWidget *window)
{
    // Set before the controls are visited, because they inherit from the window whatever their own
    // font leaves open.
    window->setFont(windowFont());
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const QVariant pixelSize = control->property("pixelSize");
        if (pixelSize.isValid())
            control->setFont(designFont(control->font(), pixelSize.toInt()));
    }
}

void fitCaptionToDesignedWidth(QLabel *label, int designedWidth)
{
    QFont font = label->font();
    const auto width = [&] { return QFontMetrics(font).horizontalAdvance(label->text()); };
    const int natural = width();
    if (natural > designedWidth) {
        // A stretch of 0 means none was set; it counts as 100, since multiplying by 0 would lose
        // the proportion.
        const int stretch = font.stretch() > 0 ? font.stretch() : int(QFont::Unstretched);
        // A caption 120 pixels wide with room for 100 goes from stretch 100 to 83. The single
        // steps that follow end at UltraCondensed (50), so a very long caption may stay wider than
        // designed.
        font.setStretch(std::max(1, stretch * designedWidth / natural));
        // Glyph widths round to pixels; a step more where that left it wider.
        while (width() > designedWidth && font.stretch() > QFont::UltraCondensed)
            font.setStretch(font.stretch() - 1);
        label->setFont(font);
    }
    label->adjustSize();
}

#include "ui/Fonts.h"

#include <QStringList>

namespace {

QFont makeFont(const QStringList &families, int pixelSize, int weight)
{
    QFont font(families.first());
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setStyleHint(QFont::SansSerif, QFont::PreferMatch);
    return font;
}

} // namespace

QFont windowFont(int pixelSize, bool bold)
{
    return makeFont({"Liberation Sans", "Arial", "DejaVu Sans"}, pixelSize, bold ? QFont::Bold : QFont::Normal);
}

QFont monospaceFont(int pixelSize)
{
    QFont font = makeFont({"Liberation Mono", "Courier New", "DejaVu Sans Mono"}, pixelSize, QFont::Normal);
    font.setStyleHint(QFont::Monospace, QFont::PreferMatch);
    return font;
}

QFont headingFont(int pixelSize)
{
    QFont font = makeFont({"DejaVu Sans Condensed", "DejaVu Sans", "Liberation Sans"}, pixelSize, QFont::Bold);
    font.setStretch(QFont::Condensed);
    return font;
}

#include "ui/Fonts.h"

#include <QStringList>
#include <QWidget>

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
    return {{"Liberation Sans", "Arial", "DejaVu Sans"}, QFont::SansSerif};
}

QFont designFont(QFont font, int pixelSize)
{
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
    window->setFont(windowFont());
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const QVariant pixelSize = control->property("pixelSize");
        if (pixelSize.isValid())
            control->setFont(designFont(control->font(), pixelSize.toInt()));
    }
}

#pragma once
// Where a group box draws its caption, read from its picture: in the frame's
// top line, which stops on either side of it, as in the windows' design.

#include <QGroupBox>
#include <QImage>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

inline bool differs(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
}

// Fails the current test when the caption sits above or below the line.
inline void verifyCaptionSitsInTheFrameLine(QGroupBox *group)
{
    const QImage picture = group->grab().toImage();
    const QColor background = picture.pixelColor(picture.width() - 2, 0);

    // The frame's top line, looked for at the right, far from the caption.
    int line = -1;
    for (int y = 0; y < 30 && line < 0; ++y)
        if (differs(picture.pixelColor(picture.width() - 20, y), background))
            line = y;
    QVERIFY(line >= 0);

    // The caption's ink: the rows its dark pixels cover, and where it ends.
    const QFontMetrics metrics(group->font());
    const int captionLeft = 4;
    const int captionRight = 8 + metrics.horizontalAdvance(group->title()) + 8;
    int top = -1, bottom = -1, inkRight = -1;
    for (int y = 0; y < metrics.height() + 2; ++y)
        for (int x = captionLeft; x < captionRight; ++x)
            if (picture.pixelColor(x, y).lightness() < 100) {
                if (top < 0)
                    top = y;
                bottom = y;
                inkRight = std::max(inkRight, x);
            }
    QVERIFY(top >= 0);
    const QString where = QString("line at %1, caption from %2 to %3").arg(line).arg(top).arg(bottom);
    // The line runs through the caption's middle, not below it.
    QVERIFY2(top < line && line < bottom, qPrintable(where));
    QVERIFY2(std::abs(2 * line - (top + bottom)) <= 6, qPrintable(where));
    // ...and stops on either side of it, so it never strikes the caption through.
    QVERIFY(differs(picture.pixelColor(4, line), background));
    QVERIFY(!differs(picture.pixelColor(inkRight + 2, line), background));
    QVERIFY(differs(picture.pixelColor(inkRight + 8, line), background));
}

// At 200 % (QT_SCALE_FACTOR=2, as on a 4K screen) the main window shows the
// pictures drawn at twice the size, not the small ones blown up; the layout
// keeps its sizes in pixels of 96 dpi.

#include "ui/AssetImage.h"

#include "MainWindowDesign.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QImage asRgb32(const QImage &image)
{
    QImage converted = image.convertToFormat(QImage::Format_RGB32);
    converted.setDevicePixelRatio(1);
    return converted;
}

// Whether the opaque pixels of glyph appear somewhere in picture, pixel for pixel.
bool containsOpaquePixelsOf(const QImage &picture, const QImage &glyph)
{
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage g = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int top = 0; top + g.height() <= p.height(); ++top) {
        for (int left = 0; left + g.width() <= p.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < g.height(); ++y) {
                for (int x = 0; same && x < g.width(); ++x) {
                    const QRgb want = g.pixel(x, y);
                    if (qAlpha(want) == 255 && p.pixel(left + x, top + y) != want)
                        same = false;
                }
            }
            if (same)
                return true;
        }
    }
    return false;
}

} // namespace

class TestHighDpi : public QObject {
    Q_OBJECT
private slots:
    void screensShowTwoPixelsPerPixel();
    void bannerIsTheSharpPicture();
    void startGlyphIsTheSharpPicture();
    void smallPictureWhereThereIsNoSharpOne();
};

void TestHighDpi::screensShowTwoPixelsPerPixel()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    MainWindowFixture fixture;
    TFrmMain &window = fixture.open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatio(), 2.0);
    QCOMPARE(window.centralWidget()->size(), MainWindowDesign::clientSize); // the layout in 96-dpi pixels
    QCOMPARE(window.Image1->size(), QSize(129, 353));
}

void TestHighDpi::bannerIsTheSharpPicture()
{
    MainWindowFixture fixture;
    TFrmMain &window = fixture.open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QPixmap banner = window.Image1->pixmap();
    QCOMPARE(banner.devicePixelRatio(), 2.0);
    QCOMPARE(banner.size(), QSize(258, 706));
    QCOMPARE(banner.deviceIndependentSize(), QSizeF(129, 353));

    // What the label paints is the large picture itself, pixel for pixel.
    const QImage sharp(QStringLiteral(":/ui/banner@2x.png"));
    const QImage shown = window.Image1->grab().toImage();
    QCOMPARE(shown.size(), QSize(258, 706));
    QVERIFY(asRgb32(shown) == asRgb32(sharp));
    // ... and not the small one enlarged.
    const QImage small(QStringLiteral(":/ui/banner.png"));
    QVERIFY(asRgb32(shown) != asRgb32(small.scaled(258, 706)));
}

void TestHighDpi::startGlyphIsTheSharpPicture()
{
    MainWindowFixture fixture;
    TFrmMain &window = fixture.open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.BtnStart->iconSize(), QSize(15, 15));

    const QPixmap glyph = window.BtnStart->icon().pixmap(QSize(15, 15), 2.0);
    QCOMPARE(glyph.size(), QSize(30, 30));
    QImage sharp(QStringLiteral(":/ui/start-glyph@2x.png"));
    sharp.setDevicePixelRatio(1);
    // Compared premultiplied: a transparent pixel is transparent whatever its colour.
    QImage glyphImage = glyph.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    glyphImage.setDevicePixelRatio(1);
    QVERIFY(glyphImage == sharp.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    // The painted button holds the large glyph's pixels.
    const QImage button = window.BtnStart->grab().toImage();
    QCOMPARE(button.size(), QSize(194, 50));
    QVERIFY(containsOpaquePixelsOf(button, sharp));
}

void TestHighDpi::smallPictureWhereThereIsNoSharpOne()
{
    // The icon has no drawing at twice the size: its small picture is read.
    const QPixmap icon = assetPixmap(QStringLiteral(":/ui/icon-16.png"), "PNG");
    QCOMPARE(icon.size(), QSize(16, 16));
    QCOMPARE(icon.devicePixelRatio(), 1.0);
    QCOMPARE(atTwiceTheSize(QStringLiteral(":/ui/start-glyph.png")), QStringLiteral(":/ui/start-glyph@2x.png"));
}

int main(int argc, char **argv)
{
    // As a desktop at 200 % sets it, before the application starts.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdpi.moc"

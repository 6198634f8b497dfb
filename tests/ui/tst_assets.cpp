// The pictures built into the program: present under their resource paths in
// anything that links the library, and of the size and kind the windows need.

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <cmath>

class TestAssets : public QObject {
    Q_OBJECT
private slots:
    void builtIn_data();
    void builtIn();
    void bannerIsANightSkyFadingToWhite();
    void glyphBackgroundIsTransparent();
    void sharpPicturesAreDrawnNotEnlarged_data();
    void sharpPicturesAreDrawnNotEnlarged();
    void bannerJpegInTheSourcesLooksTheSame();
};

void TestAssets::builtIn_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");

    QTest::newRow("banner") << ":/ui/banner.png" << QByteArray("png") << QSize(129, 353);
    QTest::newRow("banner, twice the size") << ":/ui/banner@2x.png" << QByteArray("png") << QSize(258, 706);
    QTest::newRow("START glyph") << ":/ui/start-glyph.png" << QByteArray("png") << QSize(15, 15);
    QTest::newRow("START glyph, twice the size") << ":/ui/start-glyph@2x.png" << QByteArray("png") << QSize(30, 30);
    for (int side : {16, 32, 48, 64, 128}) {
        const QString path = QStringLiteral(":/ui/icon-%1.png").arg(side);
        QTest::newRow(qPrintable(path)) << path << QByteArray("png") << QSize(side, side);
    }
}

void TestAssets::builtIn()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);

    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
}

void TestAssets::bannerIsANightSkyFadingToWhite()
{
    const QImage banner(QStringLiteral(":/ui/banner.png"));
    QVERIFY(!banner.isNull());
    QVERIFY(!banner.allGray());
    QVERIFY(!banner.hasAlphaChannel());
    const QColor top = banner.pixelColor(2, 2);
    const QColor bottom = banner.pixelColor(2, banner.height() - 2);
    QVERIFY(top.blue() > top.red() + 30 && top.value() < 100); // dark blue
    QVERIFY(bottom.lightness() > 240);                         // white
}

void TestAssets::glyphBackgroundIsTransparent()
{
    const QImage glyph(QStringLiteral(":/ui/start-glyph.png"));
    QVERIFY(glyph.hasAlphaChannel());
    QCOMPARE(glyph.pixelColor(0, 14).alpha(), 0); // the bottom-left corner
    QCOMPARE(glyph.pixelColor(14, 0).alpha(), 0);
    // The arrowhead itself is opaque: yellow above the middle, green below.
    const QColor upper = glyph.pixelColor(11, 5);
    const QColor lower = glyph.pixelColor(11, 9);
    QCOMPARE(upper.alpha(), 255);
    QCOMPARE(lower.alpha(), 255);
    QVERIFY(upper.red() > 200 && upper.green() > 200 && upper.blue() < 60);
    QVERIFY(lower.red() < 60 && lower.green() > 200 && lower.blue() < 60);
}

void TestAssets::sharpPicturesAreDrawnNotEnlarged_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("banner") << ":/ui/banner.png";
    QTest::newRow("START glyph") << ":/ui/start-glyph.png";
}

// The picture at twice the size shows the same thing, drawn with its own
// detail: close to the small one when that is enlarged, but not a copy of it.
void TestAssets::sharpPicturesAreDrawnNotEnlarged()
{
    QFETCH(QString, path);
    const QImage small = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QImage sharp = QImage(path.chopped(4) + QStringLiteral("@2x.png")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(sharp.devicePixelRatio(), 2.0); // Qt reads the ratio from the name
    sharp.setDevicePixelRatio(1);
    QCOMPARE(sharp.size(), small.size() * 2);
    QCOMPARE(QImage(path.chopped(4) + QStringLiteral("@2x.png")).hasAlphaChannel(), QImage(path).hasAlphaChannel());

    const QImage enlarged = small.scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QVERIFY(enlarged != sharp);
    // Averaged over each pixel of the small picture, the two agree closely.
    const QImage reduced = sharp.scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double difference = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QColor a = small.pixelColor(x, y), b = reduced.pixelColor(x, y);
            const double alpha = std::max(a.alphaF(), b.alphaF());
            difference += alpha
                    * (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()))
                    / 3.0
                + 255 * std::abs(a.alphaF() - b.alphaF());
        }
    }
    const double perPixel = difference / (small.width() * small.height());
    QVERIFY2(perPixel < 20, qPrintable(QString::number(perPixel)));
}

// The banner's JPEG is kept with the sources; the program shows the PNG,
// which must look the same.
void TestAssets::bannerJpegInTheSourcesLooksTheSame()
{
    const QImage jpeg(QStringLiteral(LUMBO_TEST_DATA "/../../ui/assets/banner.jpg"));
    const QImage png(QStringLiteral(":/ui/banner.png"));
    QVERIFY(!jpeg.isNull());
    QCOMPARE(jpeg.size(), png.size());
    double difference = 0;
    int largest = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            const QColor a = jpeg.pixelColor(x, y), b = png.pixelColor(x, y);
            const int d = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            difference += d / 3.0;
            largest = std::max(largest, d / 3);
        }
    }
    const double perPixel = difference / (png.width() * png.height());
    QVERIFY2(perPixel < 3, qPrintable(QString::number(perPixel)));
    QVERIFY2(largest < 96, qPrintable(QString::number(largest)));
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"

// The pictures built into the program: present under their resource paths in
// anything that links the library, and of the size and kind the windows need.

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QTest>

class TestAssets : public QObject {
    Q_OBJECT
private slots:
    void builtIn_data();
    void builtIn();
    void bannerIsANightSkyFadingToWhite();
    void glyphBackgroundIsTransparent();
};

void TestAssets::builtIn_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");

    QTest::newRow("banner") << ":/ui/banner.jpg" << QByteArray("jpeg") << QSize(129, 353);
    QTest::newRow("START glyph") << ":/ui/start-glyph.png" << QByteArray("png") << QSize(15, 15);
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
    const QImage banner(QStringLiteral(":/ui/banner.jpg"));
    QVERIFY(!banner.isNull());
    QVERIFY(!banner.allGray());
    QVERIFY(!banner.hasAlphaChannel());
    const QColor top = banner.pixelColor(2, 2);
    const QColor bottom = banner.pixelColor(2, banner.height() - 2);
    QVERIFY(top.blue() > top.red() + 30 && top.value() < 100); // dark blue
    QVERIFY(bottom.lightness() > 240);                          // white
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

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"

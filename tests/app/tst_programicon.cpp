// The program's icon, decoded only while it is asked for: it shows exactly
// as the icon decoded once and kept, at every size the window system and the
// notification ask for, and it is decoded once per turn of the event loop.

#include "app/ProgramIcon.h"

#include <QPixmap>
#include <QtTest>

class TestProgramIcon : public QObject {
    Q_OBJECT
private slots:
    void showsAsTheKeptIcon_data();
    void showsAsTheKeptIcon();
    void isLetGoAfterTheTurn();
};

void TestProgramIcon::showsAsTheKeptIcon_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("title bar, 16") << 16 << 1.0;
    QTest::newRow("between two pictures, 24") << 24 << 1.0;
    QTest::newRow("notification, 48") << 48 << 1.0;
    QTest::newRow("largest, 128") << 128 << 1.0;
    QTest::newRow("larger than the largest, 256") << 256 << 1.0;
    QTest::newRow("16 on a screen of ratio 2") << 16 << 2.0;
    QTest::newRow("48 on a screen of ratio 1.5") << 48 << 1.5;
}

void TestProgramIcon::showsAsTheKeptIcon()
{
    QFETCH(int, size);
    QFETCH(qreal, ratio);
    const QIcon lazy = programIcon();
    const QIcon kept = decodedProgramIcon();
    QVERIFY(!lazy.isNull());
    QCOMPARE(lazy.availableSizes(), kept.availableSizes());
    QCOMPARE(lazy.availableSizes().size(), 5);
    QCOMPARE(lazy.actualSize(QSize(size, size)), kept.actualSize(QSize(size, size)));
    const QImage shown = lazy.pixmap(QSize(size, size), ratio).toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, kept.pixmap(QSize(size, size), ratio).toImage());
    QCoreApplication::processEvents(); // let go; asked again, the same pixels
    QCOMPARE(lazy.pixmap(QSize(size, size), ratio).toImage(), shown);
}

void TestProgramIcon::isLetGoAfterTheTurn()
{
    const QIcon icon = programIcon();
    const QPixmap first = icon.pixmap(16);
    QCOMPARE(icon.pixmap(16).cacheKey(), first.cacheKey()); // one decoding within a turn
    QCoreApplication::processEvents();
    QVERIFY(icon.pixmap(16).cacheKey() != first.cacheKey()); // decoded anew
}

QTEST_MAIN(TestProgramIcon)
#include "tst_programicon.moc"

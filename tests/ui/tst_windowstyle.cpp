// The program's style looks exactly like the platform's own, but all painting
// stays on the one thread (the tall group boxes' frames are painted in bands)
// and the main window loads no image plugin.

#include "ui/UAbout.h"
#include "ui/WindowStyle.h"

#include "MainWindowDesign.h"
#include "MainWindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QPixmapCache>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace {

// Whether a library whose path holds part is loaded into this process.
bool loaded(const QByteArray &part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

// Threads of this process that Qt's painter pool started (they keep this name).
int pooledThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

} // namespace

class TestWindowStyle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // First: a plugin, once loaded, stays, and the pool's threads stay for 30 s.
    void theMainWindowLoadsNoImagePlugin();
    void paintingTheWindowsStartsNoThread();
    void theFramePictureIsQtsOwn();
    void theMenuBarsIconIsTheStylesOwn();
    void framesLookTheSame_data();
    void framesLookTheSame();
};

void TestWindowStyle::initTestCase()
{
    applyWindowStyle(); // as the program does
}

void TestWindowStyle::paintingTheWindowsStartsNoThread()
{
    QCOMPARE(pooledThreads(), 0);
    MainWindowFixture fixture;
    TFrmMain &window = fixture.open();
    auto *about = new TFrmAbout(&window);
    QVERIFY(!window.grab().isNull()); // every control painted, both group boxes included
    QVERIFY(!about->grab().isNull());
    QCOMPARE(pooledThreads(), 0);

    // The count does see the threads: the same window in the plain style starts them.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("fusion")));
    window.GrAktion->setStyle(plain.get());
    window.GrAktion->grab();
    QVERIFY(pooledThreads() > 0);
    window.GrAktion->setStyle(nullptr);
}

void TestWindowStyle::theMainWindowLoadsNoImagePlugin()
{
    QVERIFY(!loaded("/imageformats/"));
    MainWindowFixture fixture;
    TFrmMain &window = fixture.open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.Image1->pixmap().isNull());
    QVERIFY(!window.BtnStart->icon().isNull());
    QVERIFY2(!loaded("/imageformats/"), "an image plugin was loaded");

    // The check sees a plugin when one is loaded: the platform style's own icon loads them.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("fusion")));
    QVERIFY(!plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).isNull());
    QVERIFY(loaded("/imageformats/"));
}

void TestWindowStyle::theFramePictureIsQtsOwn()
{
    // What the style put into the cache is the picture as Qt reads it itself.
    QPixmap cached;
    QVERIFY(QPixmapCache::find(WindowStyle::pixmapCacheKey(WindowStyle::FramePicture), &cached));
    const QImage own = QImageReader(WindowStyle::FramePicture).read();
    QVERIFY(!own.isNull());
    QVERIFY(cached.toImage() == QPixmap::fromImage(own).toImage()); // as QPixmap::load makes it
    QCOMPARE(cached.devicePixelRatio(), 1.0);
}

void TestWindowStyle::theMenuBarsIconIsTheStylesOwn()
{
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("fusion")));
    WindowStyle ours(QStyleFactory::create(QStringLiteral("fusion")));
    for (auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon expected = plain->standardIcon(which);
        const QIcon icon = ours.standardIcon(which);
        QVERIFY(!icon.isNull());
        for (int side : {16, 32}) {
            QCOMPARE(icon.actualSize(QSize(side, side)), expected.actualSize(QSize(side, side)));
            QVERIFY(icon.pixmap(side).toImage() == expected.pixmap(side).toImage());
            QVERIFY(icon.pixmap(QSize(side, side), 2.0).toImage() == expected.pixmap(QSize(side, side), 2.0).toImage());
        }
    }
    // Every other icon is the platform style's own, straight away.
    QVERIFY(ours.standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32).toImage()
            == plain->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32).toImage());
}

void TestWindowStyle::framesLookTheSame_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::newRow("short, one band") << "Zeit" << QSize(273, 60);
    QTest::newRow("main window, time") << "Zeit" << MainWindowDesign::timeGroup.size();
    QTest::newRow("About") << "Infos" << QSize(233, 185);
    QTest::newRow("main window, actions")
        << "Aktion, wenn Timer abgelaufen ist" << MainWindowDesign::actionGroup.size();
    QTest::newRow("untitled, ends on a band's edge") << "" << QSize(200, 2 * WindowStyle::BandHeight);
    QTest::newRow("taller than a screen's worth of bands") << "Hoch" << QSize(120, 1000);
}

void TestWindowStyle::framesLookTheSame()
{
    QFETCH(QString, title);
    QFETCH(QSize, size);
    const QString base = QStringLiteral("fusion");
    std::unique_ptr<QStyle> plain(QStyleFactory::create(base));
    std::unique_ptr<QStyle> banded(new WindowStyle(QStyleFactory::create(base)));

    QGroupBox box(title);
    box.resize(size);
    box.setStyle(plain.get());
    const QImage expected = box.grab().toImage();
    box.setStyle(banded.get());
    const QImage painted = box.grab().toImage();
    box.setStyle(nullptr);
    QCOMPARE(painted.size(), expected.size());
    QVERIFY(painted == expected);
}

QTEST_MAIN(TestWindowStyle)
#include "tst_windowstyle.moc"

// All painting stays on the one thread: the tall group boxes' frames are
// painted in bands, with exactly the pixels the platform's style paints.

#include "ui/UAbout.h"
#include "ui/WindowStyle.h"

#include "MainWindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace {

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
    // First: the pool's threads, once started, stay for 30 s.
    void paintingTheWindowsStartsNoThread();
    void framesLookTheSame_data();
    void framesLookTheSame();
};

void TestWindowStyle::paintingTheWindowsStartsNoThread()
{
    QCOMPARE(pooledThreads(), 0);
    applyWindowStyle();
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

void TestWindowStyle::framesLookTheSame_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::newRow("short, one band") << "Zeit" << QSize(273, 60);
    QTest::newRow("main window, time") << "Zeit" << QSize(273, 81);
    QTest::newRow("About") << "Infos" << QSize(233, 185);
    QTest::newRow("main window, actions") << "Aktion, wenn Timer abgelaufen ist" << QSize(409, 265);
    QTest::newRow("untitled, ends on a band's edge") << "" << QSize(200, 2 * BandedFrameStyle::BandHeight);
    QTest::newRow("taller than a screen's worth of bands") << "Hoch" << QSize(120, 1000);
}

void TestWindowStyle::framesLookTheSame()
{
    QFETCH(QString, title);
    QFETCH(QSize, size);
    const QString base = QStringLiteral("fusion");
    std::unique_ptr<QStyle> plain(QStyleFactory::create(base));
    std::unique_ptr<QStyle> banded(new BandedFrameStyle(QStyleFactory::create(base)));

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

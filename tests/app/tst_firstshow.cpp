// Work put off until the main window's first picture: it runs once, after the
// window is exposed, and never for a window that is gone.

#include "app/FirstShow.h"

#include <QWidget>
#include <QtTest>

#include <memory>

class TestFirstShow : public QObject {
    Q_OBJECT
private slots:
    void runsOnceAfterTheFirstExposure();
    void runsLateIfTheWindowIsNeverExposed();
    void isDroppedWithTheWindow();
};

void TestFirstShow::runsOnceAfterTheFirstExposure()
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    int runs = 0;
    bool exposedWhenRun = false;
    runAfterFirstShow(&window, [&] {
        ++runs;
        exposedWhenRun = window.windowHandle()->isExposed();
    });
    QCOMPARE(runs, 0);                       // never inside the call
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 900); // well before the one-second fallback
    QVERIFY(exposedWhenRun);
    window.hide();
    window.show(); // a second exposure, and the fallback's second, run nothing
    QTest::qWait(1300);
    QCOMPARE(runs, 1);
}

void TestFirstShow::runsLateIfTheWindowIsNeverExposed()
{
    QWidget window;
    window.winId(); // a native window that is never shown
    int runs = 0;
    runAfterFirstShow(&window, [&] { ++runs; });
    QTest::qWait(300);
    QCOMPARE(runs, 0);
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 3000);
}

void TestFirstShow::isDroppedWithTheWindow()
{
    auto window = std::make_unique<QWidget>();
    window->show();
    int runs = 0;
    runAfterFirstShow(window.get(), [&] { ++runs; });
    window.reset();
    QTest::qWait(1300);
    QCOMPARE(runs, 0);
}

QTEST_MAIN(TestFirstShow)
#include "tst_firstshow.moc"

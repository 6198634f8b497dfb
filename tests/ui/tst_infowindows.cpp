// The About and Info windows are made when the menu first asks for one, not
// at start-up: each once, the About window always before the Info window.

#include "ui/UAbout.h"
#include "ui/UInfos.h"

#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

// Triggers the menu command and closes the modal window it opens; returns
// that window, or null when none opened.
QWidget *showFromMenu(QAction *command)
{
    QWidget *shown = nullptr;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = dialog;
            dialog->accept();
        }
    });
    closer.start();
    QTimer::singleShot(3000, &closer, &QTimer::stop); // a window that never comes stops nothing
    command->trigger();                               // returns when the modal window has closed
    return shown;
}

} // namespace

class TestInfoWindows : public QObject {
    Q_OBJECT
private slots:
    void madeWhenFirstShown_data();
    void madeWhenFirstShown();
};

void TestInfoWindows::madeWhenFirstShown_data()
{
    QTest::addColumn<bool>("infoFirst");
    QTest::newRow("About first") << false;
    QTest::newRow("Info first") << true;
}

void TestInfoWindows::madeWhenFirstShown()
{
    QFETCH(bool, infoFirst);
    MainWindowFixture fixture;
    TFrmMain &window = fixture.open();
    QStringList made;
    TFrmAbout *about = nullptr;
    TFrmHelp *help = nullptr;
    window.setInfoWindowMakers(
        [&] {
            made << "About";
            return about = new TFrmAbout(&window);
        },
        [&] {
            made << "Info";
            return help = new TFrmHelp(fixture.dir.path() + u'/', &window);
        });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50); // past the work done right after the first picture
    QCOMPARE(made, QStringList());
    QVERIFY(window.findChildren<QDialog *>().isEmpty());

    QAction *first = infoFirst ? window.Changelog1 : window.About1;
    QAction *second = infoFirst ? window.About1 : window.Changelog1;
    QWidget *shownFirst = showFromMenu(first);
    // The Info window asked for first brings the About window into being before it.
    QCOMPARE(made, (infoFirst ? QStringList{"About", "Info"} : QStringList{"About"}));
    QCOMPARE(shownFirst, infoFirst ? static_cast<QWidget *>(help) : static_cast<QWidget *>(about));

    QWidget *shownSecond = showFromMenu(second);
    QCOMPARE(made, (QStringList{"About", "Info"}));
    QCOMPARE(shownSecond, infoFirst ? static_cast<QWidget *>(about) : static_cast<QWidget *>(help));

    // Shown again, they are the same windows: never made a second time.
    QCOMPARE(showFromMenu(window.About1), static_cast<QWidget *>(about));
    QCOMPARE(showFromMenu(window.Changelog1), static_cast<QWidget *>(help));
    QCOMPARE(made, (QStringList{"About", "Info"}));
    QCOMPARE(window.findChildren<QDialog *>().size(), 2);
}

QTEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"

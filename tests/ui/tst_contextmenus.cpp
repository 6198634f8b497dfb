// The right-click menus of the main window's edits and of the Info window's
// text, opened with the mouse as the user opens them: in German.

#include "MainWindowFixture.h"
#include "app/QtGerman.h"
#include "ui/UInfos.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QContextMenuEvent>

class TestContextMenus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void menusAreGerman_data();
    void menusAreGerman();
};

// Runs once before the first row, so the menus opened later find the German texts already
// installed. If the installation fails, Qt Test runs none of the rows.
void TestContextMenus::initTestCase()
{
    QVERIFY(installQtGermanTexts());
}

void TestContextMenus::menusAreGerman_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("entries");

    // A tab parts each entry from its shortcut, so the key names ("Strg" for Ctrl) are compared
    // along with the words. The order counts too.
    const QStringList editEntries = {QString::fromUtf8("Rückgängig\tStrg+Z"), "Wiederherstellen\tStrg+Y",
                                     "Ausschneiden\tStrg+X", "Kopieren\tStrg+C",
                                     QString::fromUtf8("Einfügen\tStrg+V"), QString::fromUtf8("Löschen"),
                                     QString::fromUtf8("Alles auswählen\tStrg+A")};
    QTest::newRow("message edit") << "EdText" << editEntries;
    QTest::newRow("minutes edit") << "EdMinuten" << editEntries;
    // Only the two entries that leave the text unchanged are expected; an extra editing entry
    // would fail the comparison.
    QTest::newRow("Info window") << "MeInfos"
                                 << QStringList{"Kopieren\tStrg+C", QString::fromUtf8("Alles auswählen\tStrg+A")};
}

void TestContextMenus::menusAreGerman()
{
    QFETCH(QString, where);
    QFETCH(QStringList, entries);

    MainWindowFixture f;
    TFrmMain &w = f.open();
    QTemporaryDir folder;
    TFrmHelp help(folder.path() + u'/');
    QWidget *target = nullptr;
    if (where == "MeInfos") {
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        // A QPlainTextEdit receives its mouse and context menu events through the viewport, so the
        // event is sent there and not to the edit itself.
        target = help.MeInfos->viewport();
    } else {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        target = w.findChild<QLineEdit *>(where);
    }
    QVERIFY(target);

    // The menu runs its own event loop; read it while it is open, then close it.
    QStringList seen;
    bool opened = false;
    QTimer poll;
    poll.setInterval(20);
    // Each timeout looks for a visible popup and returns if there is none yet. Once one is found
    // the poll stops first, so the entries are collected a single time.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        opened = true;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->isVisible())
                seen << action->text().remove(u'&');
        menu->close();
    });
    poll.start();
    // What the window system sends on a right click.
    const QPoint at(10, 8);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &click);
    // Keeps events running until the poll has read the menu, and tells a menu that never opened
    // from one with wrong entries.
    QTRY_VERIFY(opened);
    QCOMPARE(seen, entries);
}

QTEST_MAIN(TestContextMenus)
#include "tst_contextmenus.moc"

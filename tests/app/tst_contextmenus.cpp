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

void TestContextMenus::initTestCase()
{
    QVERIFY(installQtGermanTexts());
}

void TestContextMenus::menusAreGerman_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("entries");

    const QStringList editEntries = {QString::fromUtf8("Rückgängig"),
                                     "Wiederherstellen",
                                     "Ausschneiden",
                                     "Kopieren",
                                     QString::fromUtf8("Einfügen"),
                                     QString::fromUtf8("Löschen"),
                                     QString::fromUtf8("Alles auswählen")};
    QTest::newRow("message edit") << "EdText" << editEntries;
    QTest::newRow("minutes edit") << "EdMinuten" << editEntries;
    QTest::newRow("Info window") << "MeInfos" << QStringList{"Kopieren", QString::fromUtf8("Alles auswählen")};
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
    QTRY_VERIFY(opened);
    // Each entry's name, and its keys where the desktop shows them ("Strg+C").
    QStringList names;
    for (const QString &entry : std::as_const(seen)) {
        names << entry.section(u'\t', 0, 0);
        const QString keys = entry.section(u'\t', 1);
        QVERIFY2(keys.isEmpty() || (keys.startsWith("Strg+") && !keys.contains("Ctrl")), qPrintable(entry));
    }
    QCOMPARE(names, entries);
    // The keys are shown unless the desktop hides them, so the check above
    // has something to look at.
    QVERIFY2(seen.constFirst().contains(u'\t')
                 || QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus),
             qPrintable(seen.constFirst()));
}

QTEST_MAIN(TestContextMenus)
#include "tst_contextmenus.moc"

// What a screen reader finds in the three windows: every control that takes
// the keyboard focus has a name, no two share one, the controls whose caption
// says little have a description, and names that follow a changing caption
// follow it.

#include "MainWindowFixture.h"

#include "ui/UAbout.h"
#include "ui/UInfos.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

// One focusable element; the path is there so that a failure message can say which control it
// means.
struct Found {
    QString path; // object names from the window down
    QString name;
};

// Walks the accessibility tree below iface and collects every element that
// can take the focus and is not hidden.
void collectFocusable(QAccessibleInterface *iface, const QString &path, QList<Found> &found, QSet<QObject *> &objects,
                      int depth = 0)
{
    // Stops a tree that leads back into itself. A failed check here ends this call alone, not the
    // test, so the caller has to ask currentTestFailed().
    QVERIFY2(depth < 50, qPrintable("the accessibility tree runs too deep at " + path));
    const QAccessible::State state = iface->state();
    // The role is written in hexadecimal, 43 as [2b], so an element without an object name can
    // still be told from its neighbours by kind.
    const QString here = path + "/" + (iface->object() ? iface->object()->objectName() : QString()) + "["
        + QString::number(int(iface->role()), 16) + "]";
    if (state.focusable && !state.invisible) {
        found << Found{here, iface->text(QAccessible::Name)};
        // Some elements have no QObject behind them; they are still checked for a name but cannot
        // be matched with a widget later.
        if (iface->object())
            objects << iface->object();
    }
    // Goes on below hidden and unfocusable elements too, since a container that takes no focus may
    // hold controls that do.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        QVERIFY2(child, qPrintable("missing child " + QString::number(i) + " of " + here));
        collectFocusable(child, here, found, objects, depth + 1);
    }
}

QAccessibleInterface *accessibleOf(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void everyFocusableControlHasAUniqueName_data();
    void everyFocusableControlHasAUniqueName();
    void descriptionsWhereTheCaptionSaysLittle_data();
    void descriptionsWhereTheCaptionSaysLittle();
    void namesFollowChangingCaptions();

private:
    // The three windows, built as the program builds them.
    struct Windows {
        // Owns the main window, so the pointer main below is valid only as long as this member
        // lives.
        MainWindowFixture fixture;
        TFrmMain *main = nullptr;
        TFrmAbout *about = nullptr;
        TFrmHelp *help = nullptr;
        Windows()
        {
            // The main window has to exist first, as both others are given it; setInfoWindows then
            // makes them known to it.
            main = &fixture.open();
            about = new TFrmAbout(main);
            help = new TFrmHelp(fixture.dir.path() + "/", main);
            main->setInfoWindows(about, help);
        }
        // Finds a window by its object name, as used in the data tables. A name other than those
        // of the three gives null, which the tests do not expect.
        QWidget *byName(const QString &name) const
        {
            for (QWidget *w :
                 {static_cast<QWidget *>(main), static_cast<QWidget *>(about), static_cast<QWidget *>(help)})
                if (w->objectName() == name)
                    return w;
            return nullptr;
        }
    };
};

void TestAccessibility::everyFocusableControlHasAUniqueName_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "FrmMain";
    QTest::newRow("About") << "FrmAbout";
    QTest::newRow("Info") << "FrmHelp";
}

void TestAccessibility::everyFocusableControlHasAUniqueName()
{
    QFETCH(QString, window);
    Windows windows;
    QWidget *w = windows.byName(window);
    // Shown first, because elements of a window that is not on screen count as invisible and the
    // walk would leave them out.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    QAccessibleInterface *root = accessibleOf(w);
    QVERIFY(root);
    QVERIFY2(!root->text(QAccessible::Name).trimmed().isEmpty(), "the window has no name");
    QList<Found> found;
    QSet<QObject *> objects;
    collectFocusable(root, QString(), found, objects);
    // The checks inside collectFocusable return from that function only; without this the test
    // would go on with a half-filled list.
    if (QTest::currentTestFailed())
        return;

    QStringList nameless;
    // Keeps each path under its name, where a plain hash would let the second control replace the
    // first and hide the clash.
    QMultiHash<QString, QString> pathsByName;
    for (const Found &f : found) {
        if (f.name.trimmed().isEmpty())
            nameless << f.path;
        pathsByName.insert(f.name, f.path);
    }
    // Comes before the search for shared names, or two nameless controls would be reported as
    // sharing an empty one.
    QVERIFY2(nameless.isEmpty(), qPrintable("no accessible name: " + nameless.join(", ")));
    QStringList shared;
    // uniqueKeys() gives a shared name once, so each clash is reported in one entry with all its
    // paths.
    for (const QString &name : pathsByName.uniqueKeys())
        if (pathsByName.count(name) > 1)
            shared << "\"" + name + "\": " + pathsByName.values(name).join(", ");
    QVERIFY2(shared.isEmpty(), qPrintable("names shared by several controls: " + shared.join("; ")));

    // The walk reaches every widget the user can tab to.
    QStringList unreached;
    // TabFocus is tested as a bit, so StrongFocus and WheelFocus count as well while ClickFocus
    // alone does not. This compares the walk with the widget tree, so a control that the
    // accessibility tree lacks is not passed over in silence.
    for (QWidget *child : w->findChildren<QWidget *>())
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(w) && !objects.contains(child))
            unreached << child->objectName() + " (" + child->metaObject()->className() + ")";
    QVERIFY2(unreached.isEmpty(), qPrintable("not in the accessibility tree: " + unreached.join(", ")));
}

void TestAccessibility::descriptionsWhereTheCaptionSaysLittle_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::newRow("sound file button") << "FrmMain"
                                       << "BtnSoundAbspielen";
    QTest::newRow("program button") << "FrmMain"
                                    << "BtnProgStarten";
    QTest::newRow("hours") << "FrmMain"
                           << "EdStunden";
    QTest::newRow("minutes") << "FrmMain"
                             << "EdMinuten";
    QTest::newRow("seconds") << "FrmMain"
                             << "EdSekunden";
    QTest::newRow("time display") << "FrmMain"
                                  << "LaZeit";
    QTest::newRow("picture") << "FrmMain"
                             << "Image1";
    QTest::newRow("mail link") << "FrmAbout"
                               << "LaMail";
    QTest::newRow("web link") << "FrmAbout"
                              << "LaInternet";
}

void TestAccessibility::descriptionsWhereTheCaptionSaysLittle()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    Windows windows;
    QWidget *w = windows.byName(window);
    // The window is not shown here: names and descriptions have to be in place once the windows
    // are built.
    auto *widget = w->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *iface = accessibleOf(widget);
    QVERIFY(iface);
    const QString name = iface->text(QAccessible::Name);
    const QString description = iface->text(QAccessible::Description);
    QVERIFY2(!name.trimmed().isEmpty(), qPrintable(control + " has no name"));
    QVERIFY2(!description.trimmed().isEmpty(), qPrintable(control + " has no description"));
    // A description equal to the name would make a screen reader say the same thing twice.
    QVERIFY2(description != name, qPrintable(control + ": the description only repeats the name"));
    QVERIFY2(name != "...", qPrintable(control + " is announced as \"...\""));
}

void TestAccessibility::namesFollowChangingCaptions()
{
    Windows windows;
    TFrmMain &w = *windows.main;
    w.show();
    // Asks for the interface anew at each call, so the name is the one valid at that moment.
    auto nameOf = [](QWidget *widget) { return accessibleOf(widget)->text(QAccessible::Name); };
    w.EdMinuten->setText("0");
    w.EdSekunden->setText("5");

    QCOMPARE(nameOf(w.BtnStart), QString("START"));
    QCOMPARE(nameOf(w.BtnStop), QString("Pause"));
    // Starting turns the caption from START to Stop, and the name has to change with it.
    w.BtnStart->click();
    QCOMPARE(nameOf(w.BtnStart), QString("Stop"));
    w.BtnStop->click();
    QCOMPARE(nameOf(w.BtnStop), QString("Weiter"));
    // This second click resumes the countdown, so that the tick below meets a running one.
    w.BtnStop->click();
    // The tick is called directly instead of waiting a second for the timer. After it the display,
    // and with it the name, has to read 1 second.
    w.countdown().TimerTimer();
    QCOMPARE(nameOf(w.LaZeit), QString("0 Std - 0 Min - 1 Sek"));

    // The main window is announced by the title the user reads.
    QCOMPARE(nameOf(&w), w.windowTitle());
    // Comparing with windowTitle() alone would pass for any title, so the wording is pinned here
    // too.
    QCOMPARE(nameOf(&w), QString("qd7 - Timer [2005-06-27a]"));

    // The About window's version is announced as it reads, never the design text.
    QCOMPARE(nameOf(windows.about->LaVersion), QString("2005-06-27a"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

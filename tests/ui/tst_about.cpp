// The About window, driven through its real widgets with mouse and key events.

#include "BuildConfig.h"
#include "GroupBoxCaption.h"
#include "ui/LinkOpener.h"
#include "ui/UAbout.h"

#include <QApplication>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>

namespace {

// Stands in for whatever opens links on the desktop and keeps the targets in the order they came.
// Each test declares it before the window, so it is destroyed after the window that was given it.
class RecordingOpener : public LinkOpener {
public:
    void openLink(const QString &target) override { opened.append(target); }
    QStringList opened;
};

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

// Reads the colour from the palette and not from pixels, so font smoothing cannot blur the
// comparison.
QColor textColor(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// Looks the label up by object name at any depth. A wrong name in a data table ends the whole test
// program through qFatal, so callers need no null check.
QLabel *label(TFrmAbout &about, const QString &name)
{
    auto *found = about.findChild<QLabel *>(name);
    if (!found)
        qFatal("no label %s", qPrintable(name));
    return found;
}

} // namespace

// Each test builds its own opener and window, so none depends on what another left behind. Qt Test
// pairs a slot ending in _data with the slot of the same name without it, and runs that one once
// per row; rename both together.
class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void versionIsSetAtCreationAndStays();
    void titleBarOffersNoButtons();
    void everyTextFitsInsideItsParent();
    void infosCaptionSitsInTheFrameLine();
    void hoverColoursLinksOnly_data();
    void hoverColoursLinksOnly();
    void clickOpensTheLinkTarget_data();
    void clickOpensTheLinkTarget();
    void noToolTipIsEverShown();
    void keys_data();
    void keys();
    void enterInsideTheModalLoopReturnsAccepted();
    void centredOnTheScreenFirstThenWhereItWasLeft();
};

void TestAbout::versionIsSetAtCreationAndStays()
{
    RecordingOpener opener;
    TFrmAbout about(nullptr, opener);
    // Checked before the first show(), so the text has to come from the constructor.
    QCOMPARE(about.LaVersion->text(), QStringLiteral("2005-06-27a"));
    // The second round shows the same object again after it was closed, which would reveal a
    // version text that is changed or reset on showing.
    for (int showing = 0; showing < 2; ++showing) {
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.LaVersion->text(), QStringLiteral("2005-06-27a"));
        // The label fits the new text, not the shorter design text.
        QVERIFY(about.LaVersion->width()
                >= about.LaVersion->fontMetrics().horizontalAdvance(QStringLiteral("2005-06-27a")));
        // OK only hides the window; the object lives on and can be shown again.
        about.Button1->click();
        QVERIFY(!about.isVisible());
    }
}

void TestAbout::titleBarOffersNoButtons()
{
    RecordingOpener opener;
    TFrmAbout about(nullptr, opener);
    const Qt::WindowFlags flags = about.windowFlags();
    // With this hint Qt leaves out the default title bar buttons, so those wanted would have to be
    // asked for one by one. The checks below make sure none was.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(about.minimumSize(), QSize(263, 312));
    QCOMPARE(about.maximumSize(), QSize(263, 312));
}

void TestAbout::everyTextFitsInsideItsParent()
{
    // The stand-in fonts differ from the designed ones; nothing may be cut off.
    RecordingOpener opener;
    TFrmAbout about(nullptr, opener);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    for (QLabel *text : about.findChildren<QLabel *>()) {
        // A child's geometry() is in its parent's coordinates, so it is compared with the parent's
        // own rect().
        QVERIFY2(text->parentWidget()->rect().contains(text->geometry()), qPrintable(text->objectName()));
        // Lying inside the parent is not enough: a label can be placed well and still be too
        // narrow for its text.
        QVERIFY2(text->width() >= text->sizeHint().width(), qPrintable(text->objectName()));
    }
    QVERIFY(about.rect().contains(about.GroupBox1->geometry()));
    // The heading stands over the group box, not beyond its right edge.
    QVERIFY(about.Label1->geometry().right() <= about.GroupBox1->geometry().right());
    QVERIFY(about.rect().contains(about.Button1->geometry()));
}

void TestAbout::infosCaptionSitsInTheFrameLine()
{
    RecordingOpener opener;
    TFrmAbout about(nullptr, opener);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.GroupBox1->title(), QString("Infos"));
    // A failed check in the helper returns from the helper alone, so anything added after this
    // call would still run; it is the last step for that reason.
    verifyCaptionSitsInTheFrameLine(about.GroupBox1);
}

void TestAbout::hoverColoursLinksOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("whileInside");
    QTest::addColumn<QColor>("afterLeaving");

    // The plain captions are expected in the palette's own text colour, whatever the platform
    // makes of it, and must keep it under the mouse.
    const QColor black = QApplication::palette().color(QPalette::WindowText);
    QTest::newRow("e-mail link") << "LaMail" << Red << Blue;
    QTest::newRow("web link") << "LaInternet" << Red << Blue;
    QTest::newRow("plain E-Mail: caption") << "Label4" << black << black;
    QTest::newRow("plain Internet: caption") << "Label5" << black << black;
}

void TestAbout::hoverColoursLinksOnly()
{
    QFETCH(QString, name);
    QFETCH(QColor, whileInside);
    QFETCH(QColor, afterLeaving);

    RecordingOpener opener;
    TFrmAbout about(nullptr, opener);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QLabel *target = label(about, name);

    for (int round = 0; round < 2; ++round) { // and again: the colours switch back and forth
        // The events are sent straight to the label, so the real pointer's position plays no part,
        // and sendEvent returns after they are handled, so the colour can be checked at once.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(target, &enter);
        QCOMPARE(textColor(target), whileInside);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(target, &leave);
        QCOMPARE(textColor(target), afterLeaving);
    }
    // Hovering changes only the colour: a link stays bold and underlined.
    const bool isLink = whileInside == Red;
    // The expected hover colour tells links from captions: a Red row must be bold and underlined,
    // the other rows neither.
    QCOMPARE(target->font().bold(), isLink);
    QCOMPARE(target->font().underline(), isLink);
}

void TestAbout::clickOpensTheLinkTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("opened");

    const QString mail = QStringLiteral(LUMBO_MAKER_EMAIL);
    const QString host = QStringLiteral(LUMBO_MAKER_HOST);
    // The expected target holds the subject with its space unescaped, just as it is handed to the
    // opener. The address comes from the build configuration, so caption and target are checked
    // against the same value.
    QTest::newRow("e-mail link") << "LaMail" << mail << QStringList{"mailto:" + mail + "?subject=Lumbo Timer"};
    QTest::newRow("web link") << "LaInternet" << host << QStringList{"http://" + host};
    QTest::newRow("plain E-Mail: caption") << "Label4"
                                           << "E-Mail:" << QStringList{};
    QTest::newRow("author") << "Label8" << QStringLiteral(LUMBO_AUTHOR_NAME) << QStringList{};
}

void TestAbout::clickOpensTheLinkTarget()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QStringList, opened);

    RecordingOpener opener;
    TFrmAbout about(nullptr, opener);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QLabel *target = label(about, name);
    QCOMPARE(target->text(), caption);
    // As plain text the label has no anchor of its own to click, so a click anywhere on it has to
    // count, as the one at its centre does below.
    QCOMPARE(target->textFormat(), Qt::PlainText);

    QTest::mouseClick(target, Qt::LeftButton);
    // The whole list is compared: a link must be opened exactly once, and a plain caption must
    // leave the list empty.
    QCOMPARE(opener.opened, opened);
    // A right click is no click on the link.
    QTest::mouseClick(target, Qt::RightButton);
    QCOMPARE(opener.opened, opened);
    QVERIFY(about.isVisible());
}

void TestAbout::noToolTipIsEverShown()
{
    RecordingOpener opener;
    TFrmAbout about(nullptr, opener);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(about.toolTip().isEmpty());
    for (QWidget *child : about.findChildren<QWidget *>())
        QVERIFY2(child->toolTip().isEmpty(), qPrintable(child->objectName()));

    // The links keep their targets, yet resting on them shows nothing.
    for (QLabel *link : {about.LaMail, about.LaInternet}) {
        // Makes sure the link does have a target, so that the silence checked below is not merely
        // due to there being nothing to show.
        QVERIFY(!link->property(TFrmAbout::HintProperty).toString().isEmpty());
        const QPoint inside = link->rect().center();
        // Sending the help event by hand takes the place of resting the mouse on the link, and
        // needs no waiting for the tool tip delay.
        QHelpEvent help(QEvent::ToolTip, inside, link->mapToGlobal(inside));
        QApplication::sendEvent(link, &help);
        QVERIFY(!QToolTip::isVisible());
    }
}

void TestAbout::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Return presses OK") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter presses OK") << int(Qt::Key_Enter) << true;
    QTest::newRow("Space presses the focused OK") << int(Qt::Key_Space) << true;
    // QDialog by itself rejects on Escape, so this row fails if the window ever falls back to that
    // behaviour.
    QTest::newRow("Escape: no button cancels") << int(Qt::Key_Escape) << false;
}

void TestAbout::keys()
{
    QFETCH(int, key);
    QFETCH(bool, closes);

    RecordingOpener opener;
    TFrmAbout about(nullptr, opener);
    about.show();
    // Exposed would not do here: focusWidget() is null until one of the program's windows is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&about));
    QCOMPARE(QApplication::focusWidget(), about.Button1);
    QVERIFY(about.Button1->isDefault());

    // The key goes to the focused widget, as from a keyboard. Space depends on OK having the
    // focus, which is why focus and default button are checked first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(about.isVisible(), !closes);
    // result() says something about this key only if it closed the window, so the Escape row
    // leaves it out.
    if (closes)
        QCOMPARE(about.result(), int(QDialog::Accepted));
    QVERIFY(opener.opened.isEmpty());
}

void TestAbout::enterInsideTheModalLoopReturnsAccepted()
{
    // The main window shows the About window with exec(); Enter ends it.
    RecordingOpener opener;
    TFrmAbout about(nullptr, opener);
    QWidget *focusAtOpening = nullptr;
    // exec() blocks, so the key press has to be queued beforehand; it runs once the modal loop
    // turns. If the window never becomes active, no key is sent and focusAtOpening stays null.
    QTimer::singleShot(0, &about, [&] {
        if (QTest::qWaitForWindowActive(&about)) {
            focusAtOpening = QApplication::focusWidget();
            QTest::keyClick(focusAtOpening, Qt::Key_Return);
        }
    });
    // Ends exec() with -1, which is not Accepted, so a stuck window shows up as a failure. Having
    // the window as context, the timer dies with it and cannot touch it after the test.
    QTimer::singleShot(10000, &about, [&] { about.done(-1); }); // never hang the suite
    QCOMPARE(about.exec(), int(QDialog::Accepted));
    QCOMPARE(focusAtOpening, about.Button1);
    QVERIFY(about.isHidden());
}

void TestAbout::centredOnTheScreenFirstThenWhereItWasLeft()
{
    // The parent sits in a corner, so "centred over the parent" would differ
    // from "centred on the screen".
    QWidget parent;
    // The centre of this rectangle is at 79,59, far from the middle of any usual screen.
    parent.setGeometry(0, 0, 160, 120);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    RecordingOpener opener;
    TFrmAbout about(&parent, opener);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QPoint screenCentre = parent.screen()->geometry().center();
    // Centres are rounded to whole pixels: a height of 312 has its centre 155 below the top, not
    // 155.5. The tolerance allows one pixel of that on each axis.
    QVERIFY2((about.geometry().center() - screenCentre).manhattanLength() <= 2,
             qPrintable(
                 QStringLiteral("centre %1,%2").arg(about.geometry().center().x()).arg(about.geometry().center().y())));

    // The two offsets differ in size and sign, so neither centring again nor mixing up x and y
    // would give the same place.
    const QPoint leftAt = about.pos() + QPoint(-57, 33);
    about.move(leftAt);
    about.Button1->click();
    QVERIFY(about.isHidden());

    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // pos() and move() both count the window frame, so they can be compared directly; geometry()
    // leaves the frame out.
    QCOMPARE(about.pos(), leftAt);
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"

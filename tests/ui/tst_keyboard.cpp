// The whole job from the keyboard alone, on the real main window with its About
// and Info windows: every key goes where a real keyboard sends it (the open
// menu, else the focused control of the active window).

#include "MainWindowFixture.h"
#include "ui/InformationBox.h"

#include "ui/UAbout.h"
#include "ui/UInfos.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

QWidget *keyboardTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = keyboardTarget();
    QVERIFY2(target, "no widget takes the keyboard");
    QTest::keyClick(target, key, modifiers);
}

void type(const QString &text)
{
    QWidget *target = keyboardTarget();
    QVERIFY2(target, "no widget takes the keyboard");
    QTest::keyClicks(target, text);
}

// Presses Tab until the focus is on target; fails after a full round.
void tabTo(QWidget *target)
{
    for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i)
        press(Qt::Key_Tab);
    QVERIFY2(QApplication::focusWidget() == target, qPrintable("Tab does not reach " + target->objectName()));
}

// Watches for a modal window that match() accepts and then hands it to
// handle(), from inside its modal loop. Whatever handle() leaves open is
// closed afterwards, so a broken key path fails the test instead of hanging it.
class ModalHandler : public QObject {
public:
    std::function<bool(QWidget *)> match;
    std::function<void(QWidget *)> handle;
    bool seen = false;
    bool closedByKeys = false;

    ModalHandler(std::function<bool(QWidget *)> m, std::function<void(QWidget *)> h)
        : match(std::move(m)), handle(std::move(h))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !match(modal) || !modal->isActiveWindow())
                return;
            m_poll.stop();
            seen = true;
            handle(modal);
            closedByKeys = !modal->isVisible();
            if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
                dialog->reject();
        });
        m_poll.start(10);
    }

private:
    QTimer m_poll;
};

// A closed dialog hands the activation back to its parent through the window
// manager; the offscreen platform has none, so the test does it.
bool giveBackActivation(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

template <class T>
bool isA(QWidget *w)
{
    return qobject_cast<T *>(w) != nullptr;
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void wholeJobWithoutMouse();
    void menuThroughAltLetters();
};

void TestKeyboard::wholeJobWithoutMouse()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.ChkSoundAbspielen));

    // Tick "Text Ausgeben" with Space; the change is saved at once.
    tabTo(w.ChkTextAusgeben);
    press(Qt::Key_Space);
    QVERIFY(w.ChkTextAusgeben->isChecked());
    QVERIFY(f.options().contains("isTextAusgeben=1"));

    // Type the length: Tab selects an edit's whole text, so typing replaces it.
    tabTo(w.EdStunden);
    type("0");
    press(Qt::Key_Tab);
    type("0");
    press(Qt::Key_Tab);
    type("2");
    QCOMPARE(w.EdStunden->text(), QString("0"));
    QCOMPARE(w.EdMinuten->text(), QString("0"));
    QCOMPARE(w.EdSekunden->text(), QString("2"));
    QVERIFY(f.options().contains("Minuten=0\r\nSekunden=2"));

    // Enter in an edit starts the countdown.
    press(Qt::Key_Return);
    QVERIFY(w.countdown().isRunning());
    QCOMPARE(w.BtnStart->text(), QString("Stop"));

    // The inputs are disabled now; Tab reaches the pause button.
    tabTo(w.BtnStop);
    press(Qt::Key_Space);
    QCOMPARE(w.BtnStop->text(), QString("Weiter"));
    QVERIFY(!w.countdown().isRunning());
    press(Qt::Key_Return);
    QCOMPARE(w.BtnStop->text(), QString("Pause"));
    QVERIFY(w.countdown().isRunning());

    // At expiry the message comes up; Enter closes it, once the box takes
    // keys (not in its first second).
    QString message;
    ModalHandler closeMessage(isA<QMessageBox>, [&](QWidget *box) {
        message = static_cast<QMessageBox *>(box)->text();
        QTest::qWait(InformationBox::KeyGuardMs + 100);
        press(Qt::Key_Return);
    });
    QTRY_VERIFY_WITH_TIMEOUT(closeMessage.seen, 10000);
    QVERIFY(closeMessage.closedByKeys);
    QCOMPARE(message, w.EdText->text());
    QCOMPARE(w.LaZeit->text(), QString("Der Timer ist abgelaufen!"));
    QVERIFY(w.EdStunden->isEnabled());
}

void TestKeyboard::menuThroughAltLetters()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    // As the program does: the windows are made when the menu first asks for one.
    TFrmAbout *about = nullptr;
    TFrmHelp *help = nullptr;
    w.setInfoWindowMakers([&] { return about = new TFrmAbout(&w); },
                          [&] { return help = new TFrmHelp(f.dir.path() + "/", &w); });
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // Alt+H opens "&Hilfe", I its "&Infos". The text keeps Enter for itself;
    // Tab reaches OK and Enter closes the window.
    bool enterKeptOpen = false;
    ModalHandler closeHelp([&help](QWidget *m) { return help && m == help; },
                           [&](QWidget *) {
                               QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(help->MeInfos));
                               press(Qt::Key_Return);
                               enterKeptOpen = help->isVisible();
                               press(Qt::Key_Tab);
                               QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(help->BtnOk));
                               press(Qt::Key_Return);
                           });
    press(Qt::Key_H, Qt::AltModifier);
    QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(w.Hilfe1));
    press(Qt::Key_I);
    QVERIFY(closeHelp.seen);
    QVERIFY(enterKeptOpen);
    QVERIFY(closeHelp.closedByKeys);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(giveBackActivation(&w));

    // Alt+H, A: the About window; Enter presses its OK.
    ModalHandler closeAbout([&about](QWidget *m) { return about && m == about; },
                            [](QWidget *) { press(Qt::Key_Return); });
    press(Qt::Key_H, Qt::AltModifier);
    press(Qt::Key_A);
    QVERIFY(closeAbout.seen);
    QVERIFY(closeAbout.closedByKeys);

    // Alt+P, B: "&Beenden..." closes the main window.
    QVERIFY(w.isVisible());
    QVERIFY(giveBackActivation(&w));
    press(Qt::Key_P, Qt::AltModifier);
    QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(w.Programm1));
    press(Qt::Key_B);
    QVERIFY(!w.isVisible());
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"

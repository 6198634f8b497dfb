// The main window with what goes along with its countdown: the actions of
// the expiry notification, and the companion's sleep block, warning and
// launcher progress following the window's buttons and ticks.

#include "MainWindowFixture.h"

#include "actions/CountdownCompanion.h"
#include "actions/LauncherEntry.h"
#include "actions/SleepBlock.h"

#include <QMessageBox>
#include <QtTest>

namespace {

// Closes the expiry's message box, should one open.
void closeMessageSoon(QWidget *owner)
{
    // The zero delay puts this off until events are next handled, which is inside the box's own
    // loop if the expiry opens one. It therefore has to be called before the tick: a modal box
    // would keep that tick from returning.
    QTimer::singleShot(0, owner, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            QTest::keyClick(box, Qt::Key_Return);
    });
}

} // namespace

class TestCountdownReach : public QObject {
    Q_OBJECT
private slots:
    void expiryNotificationOffersItsActions_data();
    void expiryNotificationOffersItsActions();
    void clickOnTheNotificationBringsTheWindow();
    void companionFollowsTheButtons();
    void cancelInTheWarningStopsTheCountdown();
};

// The silence action needs both conditions, a ticked sound and an existing file; each of the last
// two rows takes one of them away.
void TestCountdownReach::expiryNotificationOffersItsActions_data()
{
    QTest::addColumn<bool>("soundTicked");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("offersSilence");
    QTest::newRow("sound due") << true << true << true;
    QTest::newRow("sound not ticked") << false << true << false;
    QTest::newRow("sound file missing: nothing to silence") << true << false << false;
}

void TestCountdownReach::expiryNotificationOffersItsActions()
{
    QFETCH(bool, soundTicked);
    QFETCH(bool, fileExists);
    QFETCH(bool, offersSilence);
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    const QString soundFile = f.dir.filePath("gong.wav");
    if (fileExists) {
        QFile file(soundFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
    }
    w.EdSoundAbspielen->setText(soundFile);
    w.ChkSoundAbspielen->setChecked(soundTicked);
    // With no message to show, no modal box holds up the tick called by hand below.
    w.ChkTextAusgeben->setChecked(false);
    w.EdMinuten->setText("0");
    w.BtnStartClick();
    // With the time at zero, this one tick is the expiry, so the test need not wait for the
    // window's own timer.
    w.countdown().TimerTimer();

    // Keys and labels alternate in one flat list, as desktop notifications take them: "default" is
    // the key, "Timer anzeigen" its label.
    QStringList expected{"default", "Timer anzeigen"};
    if (offersSilence)
        expected << "stop-sound"
                 << "Ton aus";
    QCOMPARE(f.notification.actions, expected);

    // "Ton aus" does what a right click does.
    f.sound.calls.clear();
    // Sent in every row, even where the action was not offered; the sound is expected to stop each
    // time. The calls were emptied just before, so only this click's effect is compared.
    f.notification.click("stop-sound");
    QCOMPARE(f.sound.calls, QStringList{"stop"});
}

void TestCountdownReach::clickOnTheNotificationBringsTheWindow()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    QWidget elsewhere; // the window the user works in
    elsewhere.show();
    elsewhere.activateWindow();
    // Waiting until the other window is active, and then until this one is minimised, makes sure
    // the click has both to restore and to activate the window.
    QTRY_VERIFY(elsewhere.isActiveWindow());
    w.showMinimized();
    QTRY_VERIFY(w.isMinimized());

    f.notification.click("default");
    QTRY_VERIFY(w.isActiveWindow());
    QVERIFY(!w.isMinimized());
}

void TestCountdownReach::companionFollowsTheButtons()
{
    MainWindowFixture f;
    RecordingSleepBlock sleep;
    RecordingLauncher launcher;
    RecordingNotification warning;
    RecordingNotification refusal;
    // Warning and refusal get a recorder each, so a call to one cannot be taken for a call to the
    // other.
    CountdownCompanion companion(CompanionServices{sleep, launcher, warning, refusal, f.shutdown});
    TFrmMain &w = f.open();
    w.setCompanion(companion);
    w.show();
    w.ChkSoundAbspielen->setChecked(false);
    w.ChkTextAusgeben->setChecked(false);
    w.ChkHerunterfahren->setChecked(true);
    w.EdStunden->setText("2");
    w.EdMinuten->setText("0");
    w.EdSekunden->setText("0");

    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    QTest::mouseClick(w.BtnStop, Qt::LeftButton);  // pause
    QTest::mouseClick(w.BtnStop, Qt::LeftButton);  // resume
    QTest::mouseClick(w.BtnStart, Qt::LeftButton); // stop
    // Four clicks, four calls: a pause lets go of the block just as a stop does. No tick falls
    // between the clicks, so the text on resuming still says the full 2 hours; minutes and seconds
    // at zero are left out of it.
    QCOMPARE(sleep.calls,
             (QStringList{"hold:Der Timer läuft: Herunterfahren in 2 Std", "release",
                          "hold:Der Timer läuft: Herunterfahren in 2 Std", "release"}));
    QVERIFY(!launcher.shown.last().progressVisible);

    // A start that fails (empty minutes) does nothing; the expiry releases and marks.
    sleep.calls.clear();
    w.EdMinuten->setText("");
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    QVERIFY(sleep.calls.isEmpty());
    // Without a ticked shutdown the block's text names the plain expiry ("Ablauf") instead of
    // "Herunterfahren".
    w.ChkHerunterfahren->setChecked(false);
    w.EdStunden->setText("0");
    w.EdMinuten->setText("0");
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    closeMessageSoon(&w);
    w.countdown().TimerTimer();
    // The list was emptied before the failed start, so exactly one hold and one release belong to
    // the start and expiry that followed.
    QCOMPARE(sleep.calls, (QStringList{"hold:Der Timer läuft: Ablauf in 0 Sek", "release"}));
    QVERIFY(launcher.shown.last().urgent);

    // Closing the window ends everything the companion holds or shows.
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    w.close();
    // The start just before took the block again, so the last call can be a release only because
    // closing the window made one.
    QCOMPARE(sleep.calls.last(), QString("release"));
    // A default state also means that the urgent mark left by the expiry is gone, not just the
    // progress.
    QCOMPARE(launcher.shown.last(), LauncherState{});
}

void TestCountdownReach::cancelInTheWarningStopsTheCountdown()
{
    MainWindowFixture f;
    RecordingSleepBlock sleep;
    RecordingLauncher launcher;
    RecordingNotification warning;
    RecordingNotification refusal;
    CountdownCompanion companion(CompanionServices{sleep, launcher, warning, refusal, f.shutdown});
    TFrmMain &w = f.open();
    w.setCompanion(companion);
    w.show();
    w.ChkSoundAbspielen->setChecked(false);
    w.ChkTextAusgeben->setChecked(false);
    w.ChkNeustarten->setChecked(true);
    w.EdStunden->setText("0");
    w.EdMinuten->setText("1");
    w.EdSekunden->setText("2");

    // 62 s: after two ticks of the window's own timer, a minute is left.
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    // The window's real timer drives this part, so the limit is far above the two seconds needed.
    // Only the "show:" calls are picked out, since the recorder notes other calls as well.
    QTRY_VERIFY_WITH_TIMEOUT(!warning.calls.filter("show:").isEmpty(), 10000);
    QCOMPARE(w.countdown().ElapsedSeconds(), 2);
    QCOMPARE(warning.calls.filter("show:"), QStringList{"show:Der Computer wird in 1 Minute neu gestartet.|"});
    QCOMPARE(warning.actions, (QStringList{"cancel", "Abbrechen"}));
    // Ticks on, rising on the launcher entry.
    QVERIFY(launcher.shown.last().progress > 0);

    warning.click("cancel");
    QVERIFY(!w.countdown().isRunning());
    QCOMPARE(w.BtnStart->text(), QString("Start"));
    QCOMPARE(w.LaZeit->text(), QString("0 Std - 0 Min - 0 Sek"));
    QCOMPARE(warning.calls.last(), QString("withdraw"));
    QCOMPARE(sleep.calls.last(), QString("release"));
    QTest::qWait(1500); // no tick comes any more, and no restart
    // Stopping leaves the elapsed seconds as they were, so a value still at 2 after more than a
    // second shows that the timer is at rest.
    QCOMPARE(w.countdown().ElapsedSeconds(), 2);
    QVERIFY(f.shutdown.requests.isEmpty());
}

QTEST_MAIN(TestCountdownReach)
#include "tst_countdownreach.moc"

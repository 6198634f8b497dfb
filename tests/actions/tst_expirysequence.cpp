// The expiry sequence: its order, its conditions, and that each step reads the
// window when it is reached. One journal records what the sequence read from
// the window and what it asked of the services, in the order it happened.

#include "SinkCapture.h"
#include "StandInActions.h"
#include "TestSounds.h"

#include "actions/ExpirySequence.h"
#include "actions/SoundPlayer_linux.h"
#include "core/Exceptions.h"

#include <QTemporaryDir>
#include <QtTest>

// The window and the services of one expiry, noting into one journal.
struct OneExpiry : StandInExpiryServices {
    // Notes what is read from the window, while the inherited services note what they are asked to
    // do.
    StandInControls controls;
    // Both sides have to write into the same journal, or the order between reading and acting
    // would be lost. The controls keep a pointer to it, so a copy of this struct would still write
    // into the journal of the one it was copied from.
    OneExpiry() { controls.journal = &journal; }
};

// A sound output whose file is gone and is replaced by the gong.
struct ReplacingSound : RecordingSound {
    // Replaces whatever file is named, so a test needs no particular name to get the gong.
    QString replacementFor(const QString &) const override { return QStringLiteral("gong.wav"); }
};

// The tests work at two levels. DoActions() alone goes through the ticked steps; Expiry::run()
// puts the window, the notification and the display before them and tells the notification anew
// when something happens. Most tests tick steps in a OneExpiry, let one of the two run and compare
// the journal. Expiry::notice() is tested by itself, as it only works out texts and actions.
class TestExpirySequence : public QObject {
    Q_OBJECT

private slots:
    void runsTheTickedStepsInOrder_data();
    void runsTheTickedStepsInOrder();
    void everyStepDoesItsWorkWhenTicked_data();
    void everyStepDoesItsWorkWhenTicked();
    void eachStepReadsTheWindowWhenItIsReached();
    void soundErrorEndsTheSequence();
    void unplayableFileEndsTheSequenceWithItsError();
    void expiryRunsInItsOrder();
    void expiryEndsAtAnUnplayableSound();
    void noticeSaysWhatIsDue_data();
    void noticeSaysWhatIsDue();
    void noticeTellsWhatHappened_data();
    void noticeTellsWhatHappened();
};

// Each row puts its expected journal together from the pieces of the ticked steps. A step that is
// not ticked still leaves one entry, the reading of its box, so all five boxes appear in each row.
void TestExpirySequence::runsTheTickedStepsInOrder_data()
{
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("powerOff");
    QTest::addColumn<bool>("program");
    QTest::addColumn<bool>("message");
    QTest::addColumn<QStringList>("expected");

    const QString normal = QStringLiteral("window normal");
    // The file name is read only after the box was found ticked, and the same pattern holds for
    // the texts of the later steps.
    const QStringList sound{"read sound box", "read sound file", "play:gong.wav"};
    // The numbers tell the two requests apart in the journal, so mixing up restart and power-off
    // would fail the comparison.
    const QStringList restart{"read restart box", "shutdown:6"};
    const QStringList powerOff{"read power-off box", "shutdown:12"};
    // The parameters are read before the program name.
    const QStringList program{"read program box", "read parameters", "read program", "start:prog|params"};
    const QStringList message{"read message box", "read message", "information 'Zeit!'"};

    // With no box ticked, the window is still set to normal and each box read once, but no text is
    // read and no service is asked for anything.
    QTest::newRow("nothing ticked") << false << false << false << false << false << QStringList{normal,
                                                                                                "read sound box",
                                                                                                "read restart box",
                                                                                                "read power-off box",
                                                                                                "read program box",
                                                                                                "read message box"};
    // The pieces add up to 15 entries: 1 for the window, 3 for the sound, 2 each for restart and
    // power-off, 4 for the program and 3 for the message.
    QTest::newRow("all five") << true << true << true << true << true
                              << QStringList{normal} + sound + restart + powerOff + program + message;
    // The restart request does not end the sequence: power-off is still requested, and the boxes
    // after it are still read.
    QTest::newRow("restart and power-off: restart first") << false << true << true << false << false
                                                          << QStringList{normal, "read sound box"} + restart + powerOff
            + QStringList{"read program box", "read message box"};
    QTest::newRow("program and message only")
        << false << false << false << true << true
        << QStringList{normal, "read sound box", "read restart box", "read power-off box"} + program + message;
}

void TestExpirySequence::runsTheTickedStepsInOrder()
{
    QFETCH(bool, sound);
    QFETCH(bool, restart);
    QFETCH(bool, powerOff);
    QFETCH(bool, program);
    QFETCH(bool, message);
    QFETCH(QStringList, expected);

    OneExpiry expiry;
    expiry.controls.ticked = {{ExpiryStep::Sound, sound},
                              {ExpiryStep::Restart, restart},
                              {ExpiryStep::PowerOff, powerOff},
                              {ExpiryStep::Program, program},
                              {ExpiryStep::Message, message}};

    DoActions(expiry.controls, expiry.expiryServices());
    // Compares the whole list, so an additional, absent or swapped entry fails the test as well.
    QCOMPARE(expiry.journal.entries, expected);
}

void TestExpirySequence::everyStepDoesItsWorkWhenTicked_data()
{
    QTest::addColumn<ExpiryStep>("step");
    // The rows come from the list of steps itself, so a step added there is tested without a
    // change here.
    for (ExpiryStep step : expirySteps())
        QTest::newRow(qPrintable(StandInControls::name(step))) << step;
}

// A step added to the list but not to DoActions would be read and then forgotten.
void TestExpirySequence::everyStepDoesItsWorkWhenTicked()
{
    QFETCH(ExpiryStep, step);
    OneExpiry expiry;
    expiry.controls.ticked = {{step, true}};
    DoActions(expiry.controls, expiry.expiryServices());
    QStringList work;
    for (const QString &entry : expiry.journal.entries) {
        // Drops what every run leaves behind, the window entry and the readings. For the restart
        // step, "shutdown:6" remains.
        if (entry != "window normal" && !entry.startsWith("read "))
            work << entry;
    }
    QVERIFY2(!work.isEmpty(), "the ticked step only read the window");
}

void TestExpirySequence::eachStepReadsTheWindowWhenItIsReached()
{
    // Something changes the window while the sound opens: the later steps
    // follow the window as it is then, not as it was when the sequence began.
    OneExpiry expiry;
    // A reference, so that the changes made while the sound plays reach the very object the
    // sequence is reading.
    StandInControls &controls = expiry.controls;
    controls.ticked = {{ExpiryStep::Sound, true}, {ExpiryStep::Restart, true}, {ExpiryStep::Program, true}};
    // Runs inside the sound step, after the sequence has begun and before any later box is read.
    expiry.sound.duringPlay = [&] {
        controls.ticked[ExpiryStep::Restart] = false;
        controls.ticked[ExpiryStep::Message] = true;
        controls.texts[ExpiryText::Program] = QString();
        controls.texts[ExpiryText::Message] = QString();
    };

    DoActions(controls, expiry.expiryServices());
    // Restart was ticked when the sequence began, so a request here would mean that the boxes had
    // been read in advance.
    QCOMPARE(expiry.shutdown.requests, QList<quint32>());
    // An empty program name and an empty text are passed on as they are.
    QCOMPARE(expiry.starter.calls, QStringList({"|params"}));
    QVERIFY(expiry.journal.entries.contains(QStringLiteral("information ''")));
    QVERIFY(!expiry.journal.entries.contains(QStringLiteral("information 'Zeit!'")));
}

void TestExpirySequence::soundErrorEndsTheSequence()
{
    OneExpiry expiry;
    expiry.controls.tickAll();
    expiry.sound.duringPlay = [] { throw EMCIDeviceError(QStringLiteral("kaputt")); };

    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, DoActions(expiry.controls, expiry.expiryServices()));
    // All the steps are ticked, yet nothing follows the failed play: not even the restart box is
    // read.
    QCOMPARE(expiry.journal.entries.last(), QStringLiteral("play:gong.wav"));
}

void TestExpirySequence::unplayableFileEndsTheSequenceWithItsError()
{
    // This test uses the real player and not the recording one, so it is skipped, with the reason,
    // where its output cannot be captured.
    if (const QString why = SinkCapture::unavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString text = dir.filePath(QStringLiteral("notes.wav"));
    // The file exists and has the right ending, so the error can only come from its content.
    QVERIFY(TestSounds::writeFile(text, "not a sound\n"));

    OneExpiry expiry;
    expiry.controls.tickAll();
    expiry.controls.texts[ExpiryText::SoundFile] = text;
    StreamedSoundPlayer sound;

    // The one error that leaves the sequence, for the window's error report.
    QString error;
    // Caught by hand because the message is needed afterwards. If nothing is thrown, error stays
    // empty and the check for the file's path fails.
    try {
        // Only the sound is exchanged; the other services stay the recording ones and go on
        // writing to the journal.
        DoActions(expiry.controls, expiry.expiryServices({.sound = &sound}));
    } catch (const EMCIDeviceError &e) {
        error = e.message();
    }

    // The error has to name the file, so that the report tells which one could not be played.
    QVERIFY2(error.contains(text), qPrintable(error));
    // The real player writes nothing to the journal, so the reading of the file name is the last
    // entry where the recording sound would have added "play:".
    QCOMPARE(expiry.journal.entries.last(), QStringLiteral("read sound file"));
}

void TestExpirySequence::expiryRunsInItsOrder()
{
    // The window comes first, then the notification, then the end on the
    // screen, and the actions last.
    OneExpiry expiry;
    expiry.controls.ticked = {{ExpiryStep::Restart, true}, {ExpiryStep::Message, true}};
    Expiry(expiry.expiryServices()).run(expiry.controls);
    const QStringList entries = expiry.journal.entries;
    // Only the order of these entries is fixed; others may stand between them.
    const QStringList milestones{"window to the front",
                                 "attention",
                                 "notification show:Der Timer ist abgelaufen!|Zeit!",
                                 "display 'Der Timer ist abgelaufen!'",
                                 "window normal",
                                 "shutdown:6",
                                 "information 'Zeit!'"};
    // Starts before the first entry, so the first search begins at index 0.
    qsizetype at = -1;
    for (const QString &milestone : milestones) {
        // Searches behind the previous milestone only, so an entry in the wrong place is not
        // found. The result is then -1, which is never greater than at.
        const qsizetype found = entries.indexOf(milestone, at + 1);
        QVERIFY2(found > at, qPrintable(milestone + " in " + entries.join(" / ")));
        at = found;
    }
    // Nothing of the expiry follows the actions: at most the boxes of the
    // steps after the message are read.
    for (const QString &after : entries.mid(at + 1))
        QVERIFY2(after.startsWith("read ") && after.endsWith(" box"), qPrintable(after + " after the actions"));
}

void TestExpirySequence::expiryEndsAtAnUnplayableSound()
{
    // The notification and the display are out before the sound can fail.
    OneExpiry expiry;
    expiry.controls.tickAll();
    expiry.sound.duringPlay = [] { throw EMCIDeviceError(QStringLiteral("kaputt")); };
    // run() lets the sound's error through to its caller, although it still has to update the
    // notification on the way.
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, Expiry(expiry.expiryServices()).run(expiry.controls));
    QVERIFY(expiry.journal.entries.contains("display 'Der Timer ist abgelaufen!'"));
    // Restart and power-off are ticked but come after the sound, so the error keeps the computer
    // running.
    QVERIFY(expiry.shutdown.requests.isEmpty());
    // After the sound, only the notification's word that it failed.
    const QStringList after = expiry.journal.entries.mid(expiry.journal.entries.indexOf("play:gong.wav") + 1);
    // The error's text is the whole body. "Zeit!" is gone from it, because the message step was
    // not reached.
    QCOMPARE(after, QStringList{"notification show:Der Timer ist abgelaufen!|kaputt"});
}

void TestExpirySequence::noticeSaysWhatIsDue_data()
{
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QString>("soundFile"); // "exists": a file of the test's own
    // Chooses the sound output: one that has a replacement for the file, or one that plays the
    // file as named.
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("message");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("offersSilence");
    const QString note = "Die Sounddatei \"weg.wav\" wurde nicht gefunden; es klingt der Gong.";
    QTest::newRow("nothing ticked") << false << "exists" << false << false << "" << false;
    QTest::newRow("message only") << false << "exists" << false << true << "Zeit!" << false;
    QTest::newRow("sound due") << true << "exists" << false << false << "" << true;
    // The box is ticked but the name is empty, so no sound will be heard and no "Ton aus" is
    // offered.
    QTest::newRow("sound not a file: nothing to silence") << true << "" << false << true << "Zeit!" << false;
    QTest::newRow("gone file: the gong, and why") << true << "weg.wav" << true << false << note << true;
    // The user's own message comes first and the note about the gong follows on a line of its own.
    QTest::newRow("gone file and message") << true << "weg.wav" << true << true << "Zeit!\n" + note << true;
}

void TestExpirySequence::noticeSaysWhatIsDue()
{
    QFETCH(bool, sound);
    QFETCH(QString, soundFile);
    QFETCH(bool, replaced);
    QFETCH(bool, message);
    QFETCH(QString, body);
    QFETCH(bool, offersSilence);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The data function cannot know the temporary folder, so the word is turned into a real path
    // here. Four bytes are enough, because the file is not played in this test.
    if (soundFile == "exists") {
        soundFile = dir.filePath("gong.wav");
        QVERIFY(TestSounds::writeFile(soundFile, "RIFF"));
    }
    StandInControls controls;
    controls.ticked = {{ExpiryStep::Sound, sound}, {ExpiryStep::Message, message}};
    controls.texts[ExpiryText::SoundFile] = soundFile;
    RecordingSound asNamed;
    ReplacingSound replacing;
    // Called without an Expiry object: the result depends on the window and the sound output
    // alone, and no service is asked to do anything.
    const ExpiryNotice notice = Expiry::notice(controls, replaced ? replacing : static_cast<SoundOutput &>(asNamed));
    QCOMPARE(notice.summary, QString("Der Timer ist abgelaufen!"));
    QCOMPARE(notice.body, body);
    // This pair is offered in every row; the second pair joins it only while there is a sound to
    // stop.
    QStringList actions{"default", "Timer anzeigen"};
    if (offersSilence)
        actions << "stop-sound"
                << "Ton aus";
    QCOMPARE(notice.actions, actions);
}

void TestExpirySequence::noticeTellsWhatHappened_data()
{
    // What befalls the expiry after its notification went out, and the
    // notification's last words and actions after it ("" : no new words).
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("lastShown");
    QTest::addColumn<QStringList>("actions");
    const QStringList showOnly{"default", "Timer anzeigen"};
    // The actions before anything has happened. The rows expect showOnly as soon as there is no
    // sound left to stop.
    const QStringList withStop = showOnly + QStringList{"stop-sound", "Ton aus"};
    QTest::newRow("all went well") << ""
                                   << "Der Timer ist abgelaufen!|Zeit!" << withStop;
    // The sound comes before the message, so the message box is never shown; the notification then
    // drops "Zeit!" and gives the error in its place.
    QTest::newRow("sound error: no sound, no message") << "sound error"
                                                       << "Der Timer ist abgelaufen!|kaputt" << showOnly;
    // A program that does not start is no error that ends the sequence. The message stays, the
    // reason is added below it, and the sound can still be stopped.
    QTest::newRow("program not started")
        << "program fails"
        << "Der Timer ist abgelaufen!|Zeit!\nDas Programm \"prog\" konnte nicht gestartet werden: "
           "Die Datei wurde nicht gefunden"
        << withStop;
    QTest::newRow("\"Ton aus\" used") << "sound stopped"
                                      << "Der Timer ist abgelaufen!|Zeit!" << showOnly;
    QTest::newRow("stopped twice: told once") << "sound stopped twice"
                                              << "Der Timer ist abgelaufen!|Zeit!" << showOnly;
    // Once the notification is withdrawn, news of the old expiry must not bring it back.
    QTest::newRow("stopped after the next start: nothing shown again") << "withdrawn, then stopped"
                                                                       << "" << QStringList{};
    QTest::newRow("played to its end") << "sound ended"
                                       << "Der Timer ist abgelaufen!|Zeit!" << showOnly;
    // Unlike a sound that played to its end, one that broke off adds its reason to the text and
    // also loses "Ton aus".
    QTest::newRow("broke off") << "sound broke off"
                               << "Der Timer ist abgelaufen!|Zeit!\nDer Ton brach ab: Die Verbindung zum Soundserver "
                                  "ist abgebrochen"
                               << showOnly;
}

void TestExpirySequence::noticeTellsWhatHappened()
{
    QFETCH(QString, event);
    QFETCH(QString, lastShown);
    QFETCH(QStringList, actions);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    OneExpiry expiry;
    expiry.controls.tickAll();
    // Sound, program and message stay ticked; they are the steps whose outcome the rows are about.
    expiry.controls.ticked[ExpiryStep::Restart] = false;
    expiry.controls.ticked[ExpiryStep::PowerOff] = false;
    expiry.controls.texts[ExpiryText::SoundFile] = dir.filePath("gong.wav");
    // The file has to exist, because the notification offers "Ton aus" only when there is a sound
    // to play.
    QVERIFY(TestSounds::writeFile(dir.filePath("gong.wav"), "RIFF"));
    if (event == "sound error")
        expiry.sound.duringPlay = [] { throw EMCIDeviceError(QStringLiteral("kaputt")); };
    if (event == "program fails")
        expiry.starter.failure = "Die Datei wurde nicht gefunden";

    // Kept in a variable, since the events below reach it after run() has returned.
    Expiry run(expiry.expiryServices());
    try {
        run.run(expiry.controls);
    } catch (const EMCIDeviceError &) {
        // Only one row may throw; in any other, this comparison fails and names the event.
        QCOMPARE(event, QString("sound error"));
    }
    // Matches "sound stopped" and "sound stopped twice" alike, so the second row gets its first
    // call here and its second one below.
    if (event.startsWith("sound stopped"))
        run.soundStopped();
    if (event == "sound stopped twice")
        run.soundStopped();
    // An empty reason means that the sound played to its end; any other text tells why it broke
    // off.
    if (event == "sound ended")
        run.soundEnded(QString());
    if (event == "sound broke off")
        run.soundEnded(soundReasonConnectionLost());
    if (event == "withdrawn, then stopped") {
        run.withdrawNotice();
        // Forgets the shows made before the withdrawal, so whatever is found afterwards came from
        // the late stop.
        expiry.notification.calls.clear();
        run.soundStopped();
    }

    const QStringList shows = expiry.notification.calls.filter(QRegularExpression("^show:"));
    // With no show expected, both sides are empty; otherwise the latest one has to match,
    // including the "show:" in front that the journal adds.
    QCOMPARE(shows.isEmpty() ? QString() : shows.last(), lastShown.isEmpty() ? QString() : "show:" + lastShown);
    if (!lastShown.isEmpty())
        QCOMPARE(expiry.notification.actions, actions);
    // One notification, told anew: never more shows than there is news.
    const int expectedShows = event.isEmpty() ? 1 : event.startsWith("withdrawn") ? 0 : 2;
    // One show when all went well, none in the withdrawn row because its list was cleared, and two
    // in the others: the first notification and one retelling. A second stop that told the same
    // again would make it three.
    QCOMPARE(shows.size(), expectedShows);
}

QTEST_MAIN(TestExpirySequence)
#include "tst_expirysequence.moc"

#include "GroupBoxCaption.h"
#include "MainWindowDesign.h"
#include "MainWindowFixture.h"

#include "settings/UFile.h"
#include "ui/InformationBox.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <poll.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// Reads the file back through LoadOptions rather than from the window, so a test sees what was
// really saved. The sound name passed in matches no expected value, so a comparison of SoundFile
// fails if that name ever comes back in place of the stored one.
TOptions loadFile(const QString &fileName)
{
    TOptions options;
    LoadOptions(fileName, QStringLiteral("unused-default.wav"), options);
    return options;
}

// Returns 0 if the file cannot be looked up. A save that moves a fresh file over the old one gives
// the name another inode even when the bytes are the same, which a comparison of contents would
// not notice.
ino_t inodeOf(const QString &fileName)
{
    struct stat st { };
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 ? st.st_ino : 0;
}

// The message and the relative sound path differ from what a first start writes, so falling back
// to the defaults would show up as a change to these bytes.
const QByteArray kDesignTimeFile = "[Options]\r\nName=qd7 - Timer\r\nStunden=0\r\nMinuten=20\r\nSekunden=0\r\n"
                                   "isSound=1\r\nSoundFile=gong.wav\r\nisNeustarten=0\r\nisHerunterfahren=0\r\n"
                                   "isProgStarten=0\r\nProgName=\r\nProgParameter=\r\nisTextAusgeben=0\r\n"
                                   "Text=Der Counter ist abgelaufen!!!\r\n";

// Records the contents of a file each time it is written or replaced, on a
// thread of its own, so that the states it passes through while the main
// thread is busy can be looked at afterwards.
class FileStates {
public:
    // The thread starts only if both the inotify instance and the watch could be set up;
    // isWatching reports the outcome, as a constructor cannot return it.
    explicit FileStates(const QString &fileName) : m_fileName(fileName)
    {
        // Non-blocking, so that a read without a waiting event returns at once instead of holding
        // the thread where it cannot see the stop flag.
        m_fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
        // The watch is on the folder, not on the file: a watch on a file follows its inode and
        // would lose sight of the name once another file is moved into its place.
        if (m_fd >= 0 && inotify_add_watch(m_fd, folder.constData(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) >= 0)
            m_thread = std::thread([this] { watch(); });
    }
    // A test that leaves early on a failed check still gets its thread joined here; destroying a
    // joinable std::thread would end the process. After an explicit stop this does nothing more,
    // since the thread is joined and the descriptor is -1.
    ~FileStates() { stop(); }
    // False after a failed set-up and also after stop. A test should check it first, because a
    // recorder that never ran returns an empty list, and a loop over that list passes without
    // comparing anything.
    bool isWatching() const { return m_thread.joinable(); }
    // Ends the recording and returns every state seen.
    QList<QByteArray> stop()
    {
        // Set before the join, as the thread leaves its loop only when it sees the flag. It looks
        // at least every 20 ms, the poll timeout, so the join is short.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        // Closed only after the join, because the thread polls and reads this descriptor until it
        // ends.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return m_states;
    }

private:
    // An event serves only as a wake-up: its contents are not examined, and the watched file is
    // read whole afterwards. Events for other files in the folder lead to a read too, so the same
    // state may be listed several times.
    void watch()
    {
        char buffer[4096];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // Covers the timeout (0) and an error (-1) alike; both go back to the loop condition,
            // where the stop flag is checked.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            if (::read(m_fd, buffer, sizeof buffer) <= 0)
                continue;
            QFile file(m_fileName);
            // If the file does not exist at this moment, no state is recorded, rather than an
            // empty one that would look like an emptied file.
            if (file.open(QIODevice::ReadOnly))
                m_states << file.readAll();
        }
    }

    QString m_fileName;
    // -1 stands for no open descriptor and keeps a second stop from closing a number that may by
    // then belong to something else.
    int m_fd = -1;
    // Atomic, since the main thread sets it while the watching thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Has no lock of its own: only the watching thread touches it until stop has joined that
    // thread, and only then is it handed out.
    QList<QByteArray> m_states;
};

// A key for the expiry's message box, pressed once the box takes keys: in
// its first second it ignores them.
void pressInMessageBox(QWidget *box, Qt::Key key)
{
    // The 100 ms on top of the guard time keep the key from arriving right at its end. qWait goes
    // on handling events meanwhile, so the box stays alive while the test waits.
    QTest::qWait(InformationBox::KeyGuardMs + 100);
    QTest::keyClick(box, key);
}

// The report for a time edit without text. The quotes enclose the text that could not be
// converted, which here is nothing.
const QString kConversionErrorEmpty = QString::fromUtf8("'' ist kein gültiger Integerwert.");

// The controls the tab key stops at, in the order a reader takes them in:
// group box by group box, and within each from the top down and from left to
// right; a control outside a group box is a group of its own.
QStringList inReadingOrder(QWidget *client)
{
    struct Place {
        QPoint group, control;
        QString name;
    };
    QList<Place> places;
    for (QWidget *control : client->findChildren<QWidget *>()) {
        // Applies the tab key's own conditions, so the result depends on the window's state: a
        // disabled button is left out, and before the window is shown the list is empty, because
        // isVisible is false for the children too.
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isEnabled() || !control->isVisible())
            continue;
        QWidget *group = control;
        // Climbs to the client area and overwrites the group at each group box on the way, so the
        // outermost one counts. The climb ends for certain, as findChildren returns only
        // descendants of the client.
        for (QWidget *above = control; above != client; above = above->parentWidget()) {
            if (qobject_cast<QGroupBox *>(above))
                group = above;
        }
        // Both positions are converted to the client's coordinates, because pos() counts from the
        // direct parent and would not be comparable between two group boxes.
        places.append({group->mapTo(client, QPoint()), control->mapTo(client, QPoint()), control->objectName()});
    }
    // The group's position decides first, the control's own only within the same group. A control
    // at y 200 in a box at y 10 therefore comes before a lone control at y 150, since 10 is less
    // than 150.
    const auto before = [](const Place &a, const Place &b) {
        return std::tuple(a.group.y(), a.group.x(), a.control.y(), a.control.x())
            < std::tuple(b.group.y(), b.group.x(), b.control.y(), b.control.x());
    };
    std::sort(places.begin(), places.end(), before);
    QStringList names;
    for (const Place &place : places)
        names << place.name;
    return names;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test itself but fills the table for the slot of the same name without the suffix, so the two
// names have to be changed together.
class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void firstStartWritesDefaults();
    void designTimeFileIsNotWritten();
    void storedValuesAreShown();
    void startUpNeverWritesAMixOfOldAndInitialValues();
    void unwritableFileStillShowsEverything();
    void folderInTheFilesPlaceIsNamed();
    void emptyMinutesReportsUntilMended();
    void longMessageIsCutOnlyInTheFile();
    void timeEditsRefuseAThirdCharacter_data();
    void timeEditsRefuseAThirdCharacter();
    void undoNeverLiftsTheLimit_data();
    void undoNeverLiftsTheLimit();
    void longStoredTimeIsShownWholeAndCanBeShortened();
    void countdownDrivesButtonsAndInputs();
    void eachStateHasItsCaptions_data();
    void eachStateHasItsCaptions();
    void enterStartsFromAnEditAndClicksAFocusedButton();
    void pickersFillTheirOwnEdit();
    void pickingTheSameFileSavesNothing();
    void rightClickStopsTheSound_data();
    void rightClickStopsTheSound();
    void expiryRunsTheTickedActions();
    void expiryShowsTheEndBetweenRaisingAndTheActions();
    void expiryMessageIsPlainText();
    void expiryNotifiesUntilTheNextStart_data();
    void expiryNotifiesUntilTheNextStart();
    void expiryMessageFitsOnTheScreen_data();
    void expiryMessageFitsOnTheScreen();
    void expiryMessageIgnoresKeysInItsFirstSecond_data();
    void expiryMessageIgnoresKeysInItsFirstSecond();
    void layoutAndMenu();
    void labelsEndWhereDesignedBeforeTheirEdits_data();
    void labelsEndWhereDesignedBeforeTheirEdits();
    void everyInputIsInTheTables();
    void everyInputComesBackAfterARestart();
    void groupBoxCaptionSitsInTheFrameLine_data();
    void groupBoxCaptionSitsInTheFrameLine();
    void programMenuShowsItsSeparatorLine();
    void closingDuringCountdownEndsCleanly();
};

void TestMainForm::firstStartWritesDefaults()
{
    // No settings file is written here, so the window has to create one itself.
    MainWindowFixture f;
    TFrmMain &w = f.open();
    QVERIFY(f.reports.isEmpty());
    QVERIFY(QFile::exists(OptionsFileName));
    const TOptions stored = loadFile(OptionsFileName);
    QCOMPARE(stored.Name.toQString(), QString("qd7 - Timer"));
    QCOMPARE(stored.Stunden, 0);
    QCOMPARE(stored.Minuten, 20);
    QCOMPARE(stored.Sekunden, 0);
    QCOMPARE(stored.isSound, true);
    QCOMPARE(stored.SoundFile.toQString(), TFrmMain::defaultSoundFile());
    // The folder of the sound depends on where the program lies, so only the file name is fixed
    // here.
    QVERIFY(TFrmMain::defaultSoundFile().endsWith("/gong.wav"));
    QCOMPARE(stored.isNeustarten, false);
    QCOMPARE(stored.isHerunterfahren, false);
    QCOMPARE(stored.isProgStarten, false);
    QCOMPARE(stored.ProgName.toQString(), QString());
    QCOMPARE(stored.ProgParameter.toQString(), QString());
    QCOMPARE(stored.isTextAusgeben, false);
    QCOMPARE(stored.Text.toQString(), QString("Der Timer ist abgelaufen!"));
    QCOMPARE(w.windowTitle(), QString("qd7 - Timer [2005-06-27a]"));
    QCOMPARE(w.EdSoundAbspielen->text(), TFrmMain::defaultSoundFile());
}

void TestMainForm::designTimeFileIsNotWritten()
{
    MainWindowFixture f;
    f.writeOptions(kDesignTimeFile);
    // Taken after the file is written and before the window opens, so a replacement during
    // start-up, and nothing else, can make the two numbers differ.
    const ino_t before = inodeOf(OptionsFileName);
    f.open();
    QVERIFY(f.reports.isEmpty());
    QCOMPARE(f.options(), kDesignTimeFile);
    QCOMPARE(inodeOf(OptionsFileName), before); // not even rewritten with the same bytes
}

void TestMainForm::storedValuesAreShown()
{
    MainWindowFixture f;
    // Values a user could not type are still to be shown as stored: 150 is longer than the two
    // characters the edits accept, and -5 is negative. $A is hexadecimal, so the edit shows 10.
    // The Name key is left out, and the last check expects start-up to have added it.
    f.writeOptions("[Options]\r\nStunden=150\r\nMinuten=-5\r\nSekunden=$A\r\nisSound=0\r\nSoundFile=\r\n"
                   "isNeustarten=1\r\nisHerunterfahren=1\r\nisProgStarten=1\r\nProgName=/bin/true\r\n"
                   "ProgParameter=a b\r\nisTextAusgeben=1\r\nText=<b>Hallo</b>\r\n");
    TFrmMain &w = f.open();
    QCOMPARE(w.EdStunden->text(), QString("150"));
    QCOMPARE(w.EdMinuten->text(), QString("-5"));
    QCOMPARE(w.EdSekunden->text(), QString("10"));
    QVERIFY(!w.ChkSoundAbspielen->isChecked());
    QCOMPARE(w.EdSoundAbspielen->text(), QString());
    QVERIFY(w.ChkNeustarten->isChecked());
    QVERIFY(w.ChkHerunterfahren->isChecked());
    QVERIFY(w.ChkProgrammStarten->isChecked());
    QCOMPARE(w.EdProgramm->text(), QString("/bin/true"));
    QCOMPARE(w.EdParameter->text(), QString("a b"));
    QVERIFY(w.ChkTextAusgeben->isChecked());
    QCOMPARE(w.EdText->text(), QString("<b>Hallo</b>"));
    // The start-up saves leave the file holding the loaded values in their written form.
    const QByteArray file = f.options();
    QVERIFY(file.contains("Sekunden=10\r\n"));
    QVERIFY(file.contains("Name=qd7 - Timer\r\n"));
}

void TestMainForm::startUpNeverWritesAMixOfOldAndInitialValues()
{
    // The user's settings, far from the inputs' initial values, in the form a save writes.
    MainWindowFixture f;
    TOptions users;
    users.Name = kOptionsName;
    users.Stunden = 1, users.Minuten = 2, users.Sekunden = 3;
    users.SoundFile = QStringLiteral("/tmp/x.wav");
    users.isNeustarten = users.isHerunterfahren = users.isProgStarten = users.isTextAusgeben = true;
    users.ProgName = QStringLiteral("prog");
    users.ProgParameter = QStringLiteral("--p");
    users.Text = QStringLiteral("Tee ist fertig");
    QByteArray stored = "[Options]\r\n";
    // The file is later compared byte for byte, so its keys, their order and the line ends have to
    // be those of a save. keyValues supplies the keys and values from the options themselves, and
    // the texts chosen above are plain ASCII, which Latin-1 keeps unchanged.
    for (const auto &[key, value] : keyValues(users))
        stored += (key + '=' + value + "\r\n").toLatin1();
    f.writeOptions(stored);
    // Started once the file is in place and before the window opens, so that it covers the whole
    // start-up.
    FileStates states(OptionsFileName);
    QVERIFY(states.isWatching());
    TFrmMain &w = f.open();
    QTest::qWait(100); // the watcher's last look
    const QList<QByteArray> seen = states.stop();

    QVERIFY(f.reports.isEmpty());
    QCOMPARE(w.EdText->text(), QString("Tee ist fertig"));
    // Had the program ended at any moment of its start, the settings would
    // have been whole: the file is only ever saved with the values it holds.
    for (const QByteArray &state : seen)
        QCOMPARE(state, stored);
    // This also settles the case of a start that saves nothing at all, where the loop above has no
    // state to compare.
    QCOMPARE(f.options(), stored);
}

void TestMainForm::unwritableFileStillShowsEverything()
{
    MainWindowFixture f;
    const QByteArray stored = "[Options]\r\nStunden=1\r\nMinuten=2\r\nSekunden=3\r\nisSound=0\r\n"
                              "SoundFile=/tmp/x.wav\r\nisNeustarten=0\r\nisHerunterfahren=1\r\n"
                              "isProgStarten=1\r\nProgName=prog\r\nProgParameter=--p\r\nisTextAusgeben=1\r\n"
                              "Text=Tee ist fertig\r\n";
    f.writeOptions(stored);
    // Takes away the owner's right to write as well. Permission bits bind an ordinary user but not
    // root.
    QVERIFY(QFile::setPermissions(OptionsFileName, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    TFrmMain &w = f.open();

    // The whole list is compared, so the start has to give exactly one report, not one for each
    // value it loads into an input.
    QCOMPARE(f.reports, QStringList({QString("In %1 kann nicht geschrieben werden.").arg(OptionsFileName)}));
    QCOMPARE(f.options(), stored);
    // Every loaded value is shown, the last input included, and the inputs work.
    QCOMPARE(w.EdStunden->text(), QString("1"));
    QCOMPARE(w.EdSekunden->text(), QString("3"));
    QVERIFY(w.ChkHerunterfahren->isChecked());
    QCOMPARE(w.EdProgramm->text(), QString("prog"));
    QCOMPARE(w.EdText->text(), QString("Tee ist fertig"));
    QVERIFY(w.ChkTextAusgeben->isChecked());
    QVERIFY(w.EdText->isEnabled());
    QVERIFY(w.GrAktion->isEnabled());

    // Later changes report the error each time and leave the file alone.
    f.reports.clear();
    // A single click has to give a single report; the list was emptied just before, so the report
    // from start-up does not count.
    w.ChkNeustarten->click();
    QCOMPARE(f.reports.size(), 1);
    QCOMPARE(f.options(), stored);
}

void TestMainForm::folderInTheFilesPlaceIsNamed()
{
    MainWindowFixture f;
    // A directory with the settings file's name cannot be opened for writing, whatever its
    // permissions, which is a different cause from a read-only file and has its own wording.
    QVERIFY(QDir().mkdir(OptionsFileName));
    TFrmMain &w = f.open();
    // Reported once at start-up, and again at the next change, with the cause.
    const QString report = QString("In %1 kann nicht geschrieben werden: Unter diesem Namen liegt ein Ordner.")
                               .arg(OptionsFileName);
    QCOMPARE(f.reports, QStringList({report}));
    // A real change, because this box is unticked by default; setting a check box to the state it
    // already has emits no signal.
    w.ChkNeustarten->setChecked(true);
    QCOMPARE(f.reports, QStringList({report, report}));
    QVERIFY(QFileInfo(OptionsFileName).isDir());
}

void TestMainForm::emptyMinutesReportsUntilMended()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    const QByteArray before = f.options();

    w.EdMinuten->setFocus();
    w.EdMinuten->selectAll();
    // Deleting the selection empties the edit in one change, so one report is expected.
    // Backspacing over 20 would pass through 2 and save that first.
    QTest::keyClick(w.EdMinuten, Qt::Key_Delete);
    QCOMPARE(w.EdMinuten->text(), QString());
    QCOMPARE(f.reports, QStringList({kConversionErrorEmpty}));

    // The point is near the left edge at half height, on the box itself. Without a point the click
    // would go to the widget's centre, and a check box does not react to clicks beyond its
    // caption.
    QTest::mouseClick(w.ChkNeustarten, Qt::LeftButton, {}, QPoint(5, w.ChkNeustarten->height() / 2));
    QVERIFY(w.ChkNeustarten->isChecked()); // the tick stays in its control
    // The tick sets off a save of its own, and that save fails on the minutes, which are still
    // empty; hence the second identical report and the unchanged file.
    QCOMPARE(f.reports, QStringList({kConversionErrorEmpty, kConversionErrorEmpty}));
    QCOMPARE(f.options(), before);

    // With a number in the edit the save succeeds again and takes along the tick that could not be
    // stored before. No third report appears, so the count stays at 2.
    QTest::keyClicks(w.EdMinuten, "7");
    QCOMPARE(f.reports.size(), 2);
    const TOptions stored = loadFile(OptionsFileName);
    QCOMPARE(stored.Minuten, 7);
    QCOMPARE(stored.isNeustarten, true);
}

void TestMainForm::longMessageIsCutOnlyInTheFile()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    w.EdText->clear();
    // Ten letters repeated twenty times make 200 characters. The edit has to keep all 200, while
    // the file receives the first 150, without a report about the difference.
    const QString typed = QString("abcdefghij").repeated(20);
    w.EdText->setFocus();
    QTest::keyClicks(w.EdText, typed);
    QCOMPARE(w.EdText->text(), typed);
    QCOMPARE(loadFile(OptionsFileName).Text.toQString(), typed.left(150));
    QVERIFY(f.reports.isEmpty());
}

void TestMainForm::timeEditsRefuseAThirdCharacter_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("hours") << "EdStunden";
    QTest::newRow("minutes") << "EdMinuten";
    QTest::newRow("seconds") << "EdSekunden";
}

void TestMainForm::timeEditsRefuseAThirdCharacter()
{
    QFETCH(QString, edit);
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    auto *line = w.findChild<QLineEdit *>(edit);
    QVERIFY(line);
    // Loads the file anew at each call and picks the value belonging to this row's edit, so every
    // comparison checks the save and not just the display.
    const auto stored = [&] {
        const TOptions o = loadFile(OptionsFileName);
        return edit == "EdStunden" ? o.Stunden : edit == "EdMinuten" ? o.Minuten : o.Sekunden;
    };
    // Goes through the clipboard and Ctrl+V, because setText would bypass the handling of user
    // input that is under test.
    const auto paste = [&](const QString &clip) {
        QGuiApplication::clipboard()->setText(clip);
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    };
    line->setFocus();
    line->selectAll();
    // The first key replaces the selection, the second fills the edit and the third is refused: 1,
    // 12, 12.
    QTest::keyClicks(line, "123");
    QCOMPARE(line->text(), QString("12"));
    QCOMPARE(stored(), 12);

    // A paste is cut to the room that is left, as in an edit with a limit.
    line->selectAll();
    paste("345");
    QCOMPARE(line->text(), QString("34"));
    QCOMPARE(stored(), 34);
    // Leaves the 3 with the cursor in front of it, so there is room for one character. Of 567 only
    // the 5 goes in, which gives 53 with the cursor at 1, right behind the inserted character.
    QTest::keyClick(line, Qt::Key_Backspace);
    line->home(false);
    paste("567");
    QCOMPARE(line->text(), QString("53"));
    QCOMPARE(line->cursorPosition(), 1);
    QCOMPARE(stored(), 53);
    // No room at all: the paste is refused and nothing is saved.
    const QByteArray before = f.options();
    paste("8");
    QCOMPARE(line->text(), QString("53"));
    QCOMPARE(f.options(), before);
    QVERIFY(f.reports.isEmpty());
}

void TestMainForm::undoNeverLiftsTheLimit_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Ctrl+Z") << false;
    QTest::newRow("the edit's menu") << true;
}

void TestMainForm::undoNeverLiftsTheLimit()
{
    QFETCH(bool, fromMenu);
    MainWindowFixture f;
    // Three characters, one more than typing allows. Undo can bring this text back, and that is
    // the situation in which the limit could get lost.
    f.writeOptions("[Options]\r\nMinuten=123\r\n");
    TFrmMain &w = f.open();
    w.show();
    QLineEdit *line = w.EdMinuten;
    QCOMPARE(line->text(), QString("123"));
    const auto undo = [&] {
        if (!fromMenu) {
            QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
            return;
        }
        // createStandardContextMenu builds a new menu at each call and leaves it to the caller to
        // delete.
        std::unique_ptr<QMenu> menu(line->createStandardContextMenu());
        // The entry that names the undo keys, whatever language the menu speaks.
        const QString keys = QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText);
        QAction *undoAction = nullptr;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->text().endsWith(u'\t' + keys))
                undoAction = action;
        // A failed check returns from this lambda only; the failure is still recorded for the
        // test, and a null action is not triggered.
        QVERIFY(undoAction && undoAction->isEnabled());
        undoAction->trigger();
    };
    // Tries four digits at every cursor position, including the one behind the last character. For
    // 123 that is four positions and sixteen keys. The length is read again on each pass, so an
    // edit that did grow would be tried at its new end too.
    const auto typeEverywhere = [&] {
        for (int position = 0; position <= line->text().size(); ++position) {
            line->setCursorPosition(position);
            QTest::keyClicks(line, "4567");
        }
    };

    line->setFocus();
    line->end(false);
    QTest::keyClick(line, Qt::Key_Backspace);
    QCOMPARE(line->text(), QString("12"));
    QCOMPARE(loadFile(OptionsFileName).Minuten, 12);
    undo();
    QCOMPARE(line->text(), QString("123")); // the stored value comes back, as it was
    QCOMPARE(loadFile(OptionsFileName).Minuten, 123);
    typeEverywhere();
    QCOMPARE(line->text(), QString("123"));
    QCOMPARE(loadFile(OptionsFileName).Minuten, 123);

    // Shortened again, the edit takes characters only up to the limit.
    line->end(false);
    // Two deletions leave 1. Of the 9 and the 8 only the 9 still fits, which gives 19. The first
    // undo takes back the 9 alone, and the second restores both deleted digits in one step.
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, "98");
    QCOMPARE(line->text(), QString("19"));
    undo(); // the 9
    QCOMPARE(line->text(), QString("1"));
    undo(); // both deletions at once
    QCOMPARE(line->text(), QString("123"));
    typeEverywhere();
    // The bound is three here, the length of the restored stored value, and not the two that apply
    // to typing into a shorter edit.
    QVERIFY2(line->text().size() <= 3, qPrintable(line->text()));
    QVERIFY(loadFile(OptionsFileName).Minuten <= 123);
    QVERIFY(f.reports.isEmpty());
}

void TestMainForm::longStoredTimeIsShownWholeAndCanBeShortened()
{
    MainWindowFixture f;
    f.writeOptions("[Options]\r\nStunden=12345\r\n");
    TFrmMain &w = f.open();
    w.show();
    QCOMPARE(w.EdStunden->text(), QString("12345"));
    w.EdStunden->setFocus();
    w.EdStunden->end(false);
    // Five characters are already beyond the limit, so another is refused. Deleting has to work
    // all the same, and the result is saved although 1234 is itself still too long to be typed.
    QTest::keyClick(w.EdStunden, Qt::Key_9);
    QCOMPARE(w.EdStunden->text(), QString("12345"));
    QTest::keyClick(w.EdStunden, Qt::Key_Backspace);
    QCOMPARE(w.EdStunden->text(), QString("1234"));
    QCOMPARE(loadFile(OptionsFileName).Stunden, 1234);
}

void TestMainForm::countdownDrivesButtonsAndInputs()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    // Remembered before the start, to check that the edit turns to another colour while disabled
    // and gets exactly this one back afterwards.
    const QColor enabledColour = w.EdText->palette().color(QPalette::Base);
    // Keeps the expiry from playing a sound, so the sound recorder holds only what the buttons
    // cause.
    w.ChkSoundAbspielen->setChecked(false);
    // Together with the next line this replaces the default of 20 minutes by 2 seconds, so that
    // two ticks reach the end.
    w.EdMinuten->setText("0");
    w.EdSekunden->setText("2");
    QCOMPARE(w.BtnStart->text(), QString("START"));
    QVERIFY(!w.BtnStop->isEnabled());
    // Red while usable, greyed while disabled.
    QCOMPARE(w.BtnStop->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::red));
    QVERIFY(w.BtnStop->palette().color(QPalette::Disabled, QPalette::ButtonText) != QColor(Qt::red));

    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    QCOMPARE(w.BtnStart->text(), QString("Stop"));
    QVERIFY(w.BtnStop->isEnabled());
    QCOMPARE(w.BtnStop->text(), QString("Pause"));
    QVERIFY(w.countdown().isRunning());
    for (QWidget *input :
         std::initializer_list<QWidget *>{w.EdStunden, w.EdText, w.ChkNeustarten, w.BtnProgStarten, w.LaName, w.GrZeit})
        QVERIFY2(!input->isEnabled(), qPrintable(input->objectName()));
    QVERIFY(w.EdText->palette().color(QPalette::Disabled, QPalette::Base) != enabledColour);
    QVERIFY(w.menuBar()->isEnabled());
    QCOMPARE(f.sound.calls, QStringList({"stop"})); // every START click stops the sound first

    // Pausing stops the countdown but does not free the inputs; they stay disabled until it is
    // stopped or expires.
    QTest::mouseClick(w.BtnStop, Qt::LeftButton);
    QCOMPARE(w.BtnStop->text(), QString("Weiter"));
    QVERIFY(!w.countdown().isRunning());
    QVERIFY(!w.EdText->isEnabled());
    QTest::mouseClick(w.BtnStop, Qt::LeftButton);
    QCOMPARE(w.BtnStop->text(), QString("Pause"));

    // The first tick goes from 2 to 1 and shows the time left. The second one ends the countdown,
    // and the display goes straight to the end message instead of showing 0 seconds.
    w.countdown().TimerTimer();
    QCOMPARE(w.LaZeit->text(), QString("0 Std - 0 Min - 1 Sek"));
    w.countdown().TimerTimer();
    QCOMPARE(w.LaZeit->text(), QString("Der Timer ist abgelaufen!"));
    QCOMPARE(w.BtnStart->text(), QString("Start"));
    QVERIFY(!w.BtnStop->isEnabled());
    QVERIFY(w.EdText->isEnabled());
    QCOMPARE(w.EdText->palette().color(QPalette::Base), enabledColour);

    // The first click starts and the second stops. A stopped countdown shows zeros, unlike an
    // expired one, which shows the message.
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    QCOMPARE(w.LaZeit->text(), QString("0 Std - 0 Min - 0 Sek"));
    QCOMPARE(w.BtnStart->text(), QString("Start"));
    QVERIFY(w.EdStunden->isEnabled());
}

void TestMainForm::eachStateHasItsCaptions_data()
{
    // Presses: S = START/Stop, P = Pause/Weiter, T = one tick of a 2 s countdown,
    // X = START with empty minutes (refused).
    QTest::addColumn<QString>("presses");
    QTest::addColumn<bool>("pauseEnabled");
    QTest::addColumn<QString>("pauseCaption");
    QTest::addColumn<QString>("startCaption");
    QTest::addColumn<bool>("inputs");
    QTest::newRow("before the first start") << "" << false << "Pause"
                                            << "START" << true;
    QTest::newRow("refused start") << "X" << false << "Pause"
                                   << "START" << true;
    QTest::newRow("running") << "S" << true << "Pause"
                             << "Stop" << false;
    QTest::newRow("paused") << "SP" << true << "Weiter"
                            << "Stop" << false;
    QTest::newRow("resumed") << "SPP" << true << "Pause"
                             << "Stop" << false;
    // S on a running countdown stops it, but S on a paused one starts it again, so this row
    // expects the captions of the running state, with Pause in place of Weiter.
    QTest::newRow("started again while paused") << "SPS" << true << "Pause"
                                                << "Stop" << false;
    QTest::newRow("stopped") << "SS" << false << "Pause"
                             << "Start" << true;
    QTest::newRow("expired") << "STT" << false << "Pause"
                             << "Start" << true;
}

void TestMainForm::eachStateHasItsCaptions()
{
    QFETCH(QString, presses);
    QFETCH(bool, pauseEnabled);
    QFETCH(QString, pauseCaption);
    QFETCH(QString, startCaption);
    QFETCH(bool, inputs);
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.ChkSoundAbspielen->setChecked(false);
    w.EdMinuten->setText("0");
    w.EdSekunden->setText("2");
    // Calls the handlers directly, so the window need not be shown and no time has to pass. For
    // STT the start sets 2 seconds, the first tick leaves 1 and the second expires.
    for (const QChar press : presses) {
        switch (press.unicode()) {
        case 'S': w.BtnStartClick(); break;
        case 'P': w.BtnStopClick(); break;
        case 'T': w.countdown().TimerTimer(); break;
        case 'X':
            // Empty minutes make the start fail. The row expects the state from before it:
            // captions unchanged, pause button disabled and inputs still usable.
            w.EdMinuten->setText("");
            guarded([&] { w.BtnStartClick(); });
            break;
        }
    }
    QCOMPARE(w.BtnStop->isEnabled(), pauseEnabled);
    QCOMPARE(w.BtnStop->text(), pauseCaption);
    QCOMPARE(w.BtnStart->text(), startCaption);
    for (QWidget *input : std::initializer_list<QWidget *>{w.EdStunden, w.ChkSoundAbspielen, w.EdText, w.GrAktion})
        QCOMPARE(input->isEnabled(), inputs);
}

void TestMainForm::enterStartsFromAnEditAndClicksAFocusedButton()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.EdMinuten->setFocus();
    // Return in an edit has to start the countdown just as a click on START does. The start then
    // disables this very edit, which is why the focus is checked below.
    QTest::keyClick(w.EdMinuten, Qt::Key_Return);
    QVERIFY(w.countdown().isRunning());
    QCOMPARE(w.BtnStart->text(), QString("Stop"));
    QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.BtnStop)); // not lost with the disabled edit

    // Enter with the focus on the pause button presses that button, not START.
    w.BtnStop->setFocus();
    QTest::keyClick(w.BtnStop, Qt::Key_Return);
    QCOMPARE(w.BtnStop->text(), QString("Weiter"));
    QCOMPARE(w.BtnStart->text(), QString("Stop"));

    // Shift+Enter does nothing.
    w.BtnStop->setFocus();
    QTest::keyClick(w.BtnStop, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(w.BtnStop->text(), QString("Weiter"));
}

void TestMainForm::pickersFillTheirOwnEdit()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    f.chooser.answer = QString("/opt/programme/wecker");
    QTest::mouseClick(w.BtnProgStarten, Qt::LeftButton);
    QCOMPARE(w.EdProgramm->text(), QString("/opt/programme/wecker"));
    QCOMPARE(w.EdSoundAbspielen->text(), TFrmMain::defaultSoundFile());
    QCOMPARE(loadFile(OptionsFileName).ProgName.toQString(), QString("/opt/programme/wecker"));

    f.chooser.answer = QString("/musik/alarm.mp3");
    QTest::mouseClick(w.BtnSoundAbspielen, Qt::LeftButton);
    QCOMPARE(w.EdSoundAbspielen->text(), QString("/musik/alarm.mp3"));
    QCOMPARE(loadFile(OptionsFileName).SoundFile.toQString(), QString("/musik/alarm.mp3"));

    // An empty answer stands for a cancelled dialog; the edit has to keep the path picked before.
    f.chooser.answer.reset(); // cancelled
    QTest::mouseClick(w.BtnSoundAbspielen, Qt::LeftButton);
    QCOMPARE(w.EdSoundAbspielen->text(), QString("/musik/alarm.mp3"));
    // The cancelled call counts as well, which proves that the third click did open the chooser
    // and that the path was not kept merely because nothing happened.
    QCOMPARE(f.chooser.calls, 3);
}

void TestMainForm::pickingTheSameFileSavesNothing()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    const ino_t before = inodeOf(OptionsFileName);
    // The chooser returns the path the edit already shows. The file's inode then tells whether a
    // save replaced it, which the unchanged contents could not.
    f.chooser.answer = w.EdSoundAbspielen->text();
    QTest::mouseClick(w.BtnSoundAbspielen, Qt::LeftButton);
    QCOMPARE(inodeOf(OptionsFileName), before);
}

void TestMainForm::rightClickStopsTheSound_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("stops");
    QTest::newRow("display, right") << "LaZeit" << true << true;
    QTest::newRow("picture, right") << "Image1" << true << true;
    QTest::newRow("time group, right") << "GrZeit" << true << true;
    QTest::newRow("action group, right") << "GrAktion" << true << true;
    QTest::newRow("window background, right") << "ClientArea" << true << true;
    QTest::newRow("display, left") << "LaZeit" << false << false;
    // The counter-case to the rows above: the right button pressed in an edit is expected to leave
    // the sound alone.
    QTest::newRow("edit, right") << "EdText" << true << false;
}

void TestMainForm::rightClickStopsTheSound()
{
    QFETCH(QString, target);
    QFETCH(bool, right);
    QFETCH(bool, stops);
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    auto *widget = w.findChild<QWidget *>(target);
    QVERIFY(widget);
    // A point of the widget's own free area (group boxes: below the caption, left of the children).
    const QPoint point = target.startsWith("Gr") ? QPoint(6, widget->height() - 6) : QPoint(3, 3);
    QTest::mouseClick(widget, right ? Qt::RightButton : Qt::LeftButton, {}, point);
    QCOMPARE(f.sound.calls.count("stop"), stops ? 1 : 0);
    QVERIFY(f.reports.isEmpty());
}

void TestMainForm::expiryRunsTheTickedActions()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    // Hours and seconds are 0 by default, so with 0 minutes the countdown expires at its first
    // tick. Other tests here shorten it in the same way.
    w.EdMinuten->setText("0");
    w.EdSoundAbspielen->setText("/klang/gong.wav");
    w.ChkNeustarten->setChecked(true);
    w.ChkHerunterfahren->setChecked(true);
    w.ChkProgrammStarten->setChecked(true);
    w.EdProgramm->setText("/bin/wecker");
    w.EdParameter->setText("--laut");
    w.ChkTextAusgeben->setChecked(true);
    w.EdText->setText("Aufstehen!");
    w.BtnStartClick();
    // The start has already recorded a stop; emptied here, the list holds only what the expiry
    // does.
    f.sound.calls.clear();

    QString shownText, shownTitle;
    // Has to be queued before the tick: the message box runs its own event loop inside that call,
    // and only there does this timer fire. If no box is open, the texts stay empty and the
    // comparisons below fail.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shownText = box->text();
        shownTitle = box->windowTitle();
        pressInMessageBox(box, Qt::Key_Escape);
    });
    w.countdown().TimerTimer();

    QCOMPARE(f.sound.calls, QStringList({"play:/klang/gong.wav"}));
    // Both ticks lead to a request of their own, in this order; neither replaces the other.
    QCOMPARE(f.shutdown.requests, QList<quint32>({6u, 12u}));
    QCOMPARE(f.starter.calls, QStringList({"/bin/wecker|--laut"}));
    QCOMPARE(shownTitle, QString("Informationen"));
    QCOMPARE(shownText, QString("Aufstehen!"));
    QCOMPARE(w.LaZeit->text(), QString("Der Timer ist abgelaufen!"));
}

void TestMainForm::expiryShowsTheEndBetweenRaisingAndTheActions()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    w.EdMinuten->setText("0");
    w.EdSoundAbspielen->setText("/klang/gong.wav");
    w.BtnStartClick();

    // What the window showed when it raised itself (its notification) and
    // when the actions began (the sound).
    auto look = [&w] {
        return QStringList{w.LaZeit->text(), w.BtnStart->text(), w.EdText->isEnabled() ? "inputs" : "no inputs"};
    };
    QStringList atRaise, atActions;
    // The two hooks run in the middle of the tick, when the notification is shown and when the
    // sound plays, and keep what the window shows at those moments. Looking only after the call
    // would show nothing but the final state.
    f.notification.duringShow = [&] { atRaise = look(); };
    f.sound.duringPlay = [&] { atActions = look(); };
    // No message box is involved, as its check box is unticked by default, so the call returns
    // without anyone closing something.
    w.countdown().TimerTimer();
    // At this point the window still shows the running countdown. The start with a time of zero is
    // displayed as one second left, and the tick has not yet changed the display.
    QCOMPARE(atRaise, QStringList({"0 Std - 0 Min - 1 Sek", "Stop", "no inputs"}));
    QCOMPARE(atActions, QStringList({"Der Timer ist abgelaufen!", "Start", "inputs"}));
}

void TestMainForm::expiryMessageIsPlainText()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    w.ChkSoundAbspielen->setChecked(false);
    w.ChkTextAusgeben->setChecked(true);
    w.EdText->setText("<b>x</b>");
    w.EdMinuten->setText("0");
    w.BtnStartClick();
    // Starts with the value that must not come back, so the test also fails if the box never
    // appears and the lambda assigns nothing.
    Qt::TextFormat format = Qt::RichText;
    QString text;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            text = box->text();
            pressInMessageBox(box, Qt::Key_Return);
        }
    });
    w.countdown().TimerTimer();
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(text, QString("<b>x</b>"));
}

void TestMainForm::expiryNotifiesUntilTheNextStart_data()
{
    QTest::addColumn<bool>("messageTicked");
    QTest::addColumn<QString>("expectedBody");
    QTest::newRow("message ticked") << true << "Tee <ist> fertig & heiß";
    QTest::newRow("message not ticked") << false << "";
}

void TestMainForm::expiryNotifiesUntilTheNextStart()
{
    QFETCH(bool, messageTicked);
    QFETCH(QString, expectedBody);
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    w.ChkSoundAbspielen->setChecked(false);
    w.EdText->setText("Tee <ist> fertig & heiß");
    w.ChkTextAusgeben->setChecked(messageTicked);
    w.EdMinuten->setText("0");
    w.BtnStartClick();
    QVERIFY2(f.notification.calls.filter("show:").isEmpty(), "a notification before the expiry");
    // Drops whatever the start itself recorded, so the comparison after the tick sees the expiry's
    // calls alone.
    f.notification.calls.clear();

    // Bound to the window, so that it cannot outlive this test and close the next test's box.
    QTimer::singleShot(0, &w, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            pressInMessageBox(box, Qt::Key_Return);
    });
    w.countdown().TimerTimer();
    // The text goes as typed; escaping is the notification's own business.
    QCOMPARE(f.notification.calls, QStringList({"show:Der Timer ist abgelaufen!|" + expectedBody}));

    // A start that fails (empty minutes) leaves the notification; a real start withdraws it.
    f.notification.calls.clear();
    // With no minutes the click is refused and no countdown runs, so the user must not lose the
    // notification of the last expiry. The 5 set further down makes the start valid again.
    w.EdMinuten->setText("");
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    QVERIFY(!w.countdown().isRunning());
    QCOMPARE(f.notification.calls, QStringList());
    w.EdMinuten->setText("5");
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    QVERIFY(w.countdown().isRunning());
    QCOMPARE(f.notification.calls, QStringList({"withdraw"}));
}

void TestMainForm::expiryMessageFitsOnTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("closingKey");

    QString lines;
    for (int i = 1; i <= 3000; ++i)
        lines += QStringLiteral("Zeile %1\n").arg(i);
    QString mebibyte;
    // Adds whole phrases of 28 characters until the size is reached, so it ends slightly above:
    // 37450 phrases make 1048600 characters, against 1048576 asked for.
    while (mebibyte.size() < 1024 * 1024)
        mebibyte += QStringLiteral("Aufstehen, die Zeit ist um! ");
    QTest::newRow("short") << QStringLiteral("Aufstehen!") << int(Qt::Key_Return);
    QTest::newRow("3000 lines") << lines << int(Qt::Key_Escape);
    QTest::newRow("1 MiB pasted") << mebibyte << int(Qt::Key_Return);
    // Without a space there is no place to wrap the line, so a box that relied on wrapping would
    // grow far beyond the screen.
    QTest::newRow("one endless word") << QString(200000, u'x') << int(Qt::Key_Escape);
}

void TestMainForm::expiryMessageFitsOnTheScreen()
{
    QFETCH(QString, text);
    QFETCH(int, closingKey);
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    w.ChkSoundAbspielen->setChecked(false);
    w.ChkTextAusgeben->setChecked(true);
    // Pasted, as a user would bring in a long text.
    QApplication::clipboard()->setText(text);
    w.EdText->selectAll();
    w.EdText->paste();
    // A QLineEdit takes 32767 characters unless it is given a higher limit. The equal sizes show
    // that the long texts went in uncut, which the check of the whole text in the box depends on.
    QCOMPARE(w.EdText->text().size(), text.size());
    w.EdMinuten->setText("0");
    w.BtnStartClick();

    // Set by the lambda once it has found the box; without it, a tick that showed no box would
    // skip every check inside and still pass.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = true;
        const QRect screen = box->screen()->availableGeometry();
        // The frame geometry includes the title bar and borders, which have to fit on the screen
        // as well.
        const QRect frame = box->frameGeometry();
        QVERIFY2(screen.contains(frame),
                 qPrintable(QStringLiteral("box %1,%2 %3x%4 on a %5x%6 screen")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(screen.width())
                                .arg(screen.height())));
        // Centred on the screen, not on the main window.
        QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 2);
        // Two pixels are allowed for rounding when odd and even sizes are halved.
        QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 2);
        QCOMPARE(box->text(), text); // the whole text
        QPushButton *ok = box->findChild<QPushButton *>();
        QVERIFY(ok);
        // Converted to screen coordinates, because the button has to be within reach and not just
        // somewhere inside a large box.
        QVERIFY(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        pressInMessageBox(box, Qt::Key(closingKey));
    });
    w.countdown().TimerTimer();
    QVERIFY(shown);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainForm::expiryMessageIgnoresKeysInItsFirstSecond_data()
{
    QTest::addColumn<int>("typedKey");
    // What a user typing elsewhere presses next, when the box takes the keyboard.
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("a letter") << int(Qt::Key_E);
}

void TestMainForm::expiryMessageIgnoresKeysInItsFirstSecond()
{
    QFETCH(int, typedKey);
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    // The window must hold the keyboard first, so that the box really takes it away when it opens,
    // as it would from a user who is typing.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.ChkSoundAbspielen->setChecked(false);
    w.ChkTextAusgeben->setChecked(true);
    w.EdText->setText("Aufstehen!");
    w.EdMinuten->setText("0");
    w.BtnStartClick();

    // Both flags start as false, so a box that never opens fails the test instead of passing
    // unnoticed.
    bool openAfterTyping = false;
    bool closedByEnterLater = false;
    QTimer::singleShot(0, &w, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Pressed and released on the focused OK button, at once.
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : box;
        // Two keystrokes follow each other without a wait, as in ordinary typing, well within the
        // time in which the box ignores keys.
        QTest::keyClick(focused, Qt::Key(typedKey));
        QTest::keyClick(focused, Qt::Key(typedKey));
        // Lets a close that the keys may have set off take effect before the visibility is read.
        QApplication::processEvents();
        openAfterTyping = box->isVisible();
        pressInMessageBox(box, Qt::Key_Return);
        closedByEnterLater = !box->isVisible();
        // Closes a box that ignored Enter. Otherwise its event loop would go on, the tick below
        // would never return, and the test would hang instead of failing.
        if (box->isVisible())
            box->done(0);
    });
    w.countdown().TimerTimer();
    QVERIFY2(openAfterTyping, "a key in the box's first second closed it");
    QVERIFY2(closedByEnterLater, "Enter after the first second did not close the box");
}

void TestMainForm::layoutAndMenu()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    QCOMPARE(w.centralWidget()->size(), MainWindowDesign::clientSize);
    QCOMPARE(w.minimumSize(), w.maximumSize()); // not resizable
    const QPoint screenCentre = w.screen()->availableGeometry().center();
    // Centred up to the frame that the platform adds around the window.
    const QPoint offCentre = w.frameGeometry().center() - screenCentre;
    // manhattanLength adds the horizontal and the vertical distance, so 12 to the side and 18 down
    // would just pass.
    QVERIFY2(offCentre.manhattanLength() <= 30,
             qPrintable(QString("%1,%2 off centre").arg(offCentre.x()).arg(offCentre.y())));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(w.GrAktion->geometry(), MainWindowDesign::actionGroup);
    QCOMPARE(w.BtnStart->geometry(), QRect(464, 336, 97, 25));
    QCOMPARE(w.LaZeit->geometry(), QRect(72, 376, 425, 29));
    QCOMPARE(w.EdText->text(), QString("Der Timer ist abgelaufen!"));
    QVERIFY(w.BtnStart->font().bold());
    QVERIFY(!w.Optionen1->isVisible());
    QVERIFY(!w.Optionen1->isEnabled());
    QCOMPARE(w.Programm1->defaultAction(), w.Beenden1);
    QCOMPARE(w.Beenden1->text(), QString("&Beenden..."));
    QCOMPARE(w.Changelog1->text(), QString("&Infos"));
    QCOMPARE(w.About1->text(), QString("&About"));
    QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.ChkSoundAbspielen));

    // The tab sequence reads the window: through both group boxes to START.
    QStringList expected = inReadingOrder(w.centralWidget());
    // The walk below starts from this check box, so it is taken off the expected list; the
    // remaining names are the stops that follow it.
    QCOMPARE(expected.takeFirst(), QString("ChkSoundAbspielen"));
    QCOMPARE(expected.last(), QString("BtnStart"));
    QStringList seen;
    QWidget *current = w.ChkSoundAbspielen;
    for (int i = 0; i < expected.size(); ++i) {
        current = current->nextInFocusChain();
        // The focus chain holds every widget of the window, including labels, disabled and hidden
        // ones. They are passed over under the same three conditions that inReadingOrder uses, so
        // both lists leave out the same controls.
        while (!(current->focusPolicy() & Qt::TabFocus) || !current->isEnabled() || !current->isVisible())
            current = current->nextInFocusChain();
        seen << current->objectName();
    }
    QCOMPARE(seen, expected); // BtnStop is disabled while idle and so is skipped
}

void TestMainForm::everyInputIsInTheTables()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();

    // One row for each expiry step, in the order the steps run.
    QList<ExpiryStep> steps;
    for (const ExpiryStepInputs &row : w.expiryStepInputs())
        steps << row.step;
    // Compared as lists, so a step without a row, a row too many and a wrong order all fail.
    QCOMPARE(steps, expirySteps());

    // Every check box and edit of the window is in a table, each once, and
    // every text the expiry reads has its edit.
    QList<QWidget *> listed;
    QList<ExpiryText> texts;
    for (const TimeInput &input : w.timeInputs())
        listed << input.edit;
    for (const ExpiryStepInputs &row : w.expiryStepInputs()) {
        QVERIFY(w.GrAktion->isAncestorOf(row.box));
        listed << row.box;
        for (const ExpiryStepInputs::Edit &edit : row.edits) {
            QVERIFY(w.GrAktion->isAncestorOf(edit.edit));
            listed << edit.edit;
            texts << edit.text;
        }
    }
    // The enumerators come in the order of their declaration. A new text without an edit therefore
    // fails the comparison, and so does a table whose edits are in another order.
    const QMetaEnum textsTheExpiryReads = QMetaEnum::fromType<ExpiryText>();
    QList<ExpiryText> everyText;
    for (int i = 0; i < textsTheExpiryReads.keyCount(); ++i)
        everyText << ExpiryText(textsTheExpiryReads.value(i));
    QCOMPARE(texts, everyText);
    QList<QWidget *> inputs;
    for (QWidget *input : w.findChildren<QCheckBox *>())
        inputs << input;
    for (QWidget *input : w.findChildren<QLineEdit *>())
        inputs << input;
    const auto byName = [](QWidget *a, QWidget *b) { return a->objectName() < b->objectName(); };
    // The tables and findChildren list the controls in different orders, so both sides are sorted
    // by name. Comparing lists instead of sets also catches an input that is entered twice.
    std::sort(inputs.begin(), inputs.end(), byName);
    std::sort(listed.begin(), listed.end(), byName);
    QCOMPARE(listed, inputs);

    // The tab sequence goes through the steps' rows in their order, each
    // row's controls together, then the time, then START.
    const auto nextTabStop = [](QWidget *from) {
        // Moves on at least one step before it tests, so that it leaves a starting control which
        // is itself a valid stop.
        do
            from = from->nextInFocusChain();
        while (!(from->focusPolicy() & Qt::TabFocus) || !from->isEnabled() || !from->isVisible());
        return from;
    };
    QWidget *next = w.expiryStepInputs().first().box;
    for (const ExpiryStepInputs &row : w.expiryStepInputs()) {
        QCOMPARE(next, static_cast<QWidget *>(row.box));
        QList<QWidget *> controls{row.box};
        for (const ExpiryStepInputs::Edit &edit : row.edits)
            controls << edit.edit;
        controls << row.companions;
        QList<QWidget *> focusable;
        for (QWidget *control : controls) {
            if (control->focusPolicy() & Qt::TabFocus)
                focusable << control;
        }
        // Goes on as long as the next stop belongs to this row, in whatever order within it. For a
        // row of box, edit and button it removes three controls; the stop after them is the next
        // row's box, which is not in the list and ends the loop.
        while (focusable.removeOne(next))
            next = nextTabStop(next);
        // A control left over comes later in the tab sequence, separated from its row, or is not a
        // stop at all.
        if (!focusable.isEmpty())
            QFAIL(qPrintable(focusable.first()->objectName() + " is not reached in its row"));
    }
    for (const TimeInput &input : w.timeInputs()) {
        QCOMPARE(next, static_cast<QWidget *>(input.edit));
        next = nextTabStop(next);
    }
    QCOMPARE(next, static_cast<QWidget *>(w.BtnStart));
}

// Each input is saved and shown again at the next start: an input whose key
// the key table lacks would come back at its default.
void TestMainForm::everyInputComesBackAfterARestart()
{
    MainWindowFixture f;
    QMap<QString, QString> texts;
    QMap<QString, bool> ticks;
    {
        // The first window's widgets are used only inside this block. What they held is kept under
        // their object names, by which the inputs of the second window are looked up.
        TFrmMain &before = f.open();
        // Counted up before each use, so the values begin at 11 and no two texts are alike; two
        // inputs saved under each other's key would show. Two digits also fit the time edits.
        int value = 10;
        for (const TimeInput &input : before.timeInputs()) {
            input.edit->setText(QString::number(++value));
            texts[input.edit->objectName()] = input.edit->text();
        }
        for (const ExpiryStepInputs &row : before.expiryStepInputs()) {
            // Turned over instead of just ticked, so that each box differs from its default,
            // whichever that is.
            row.box->setChecked(!row.box->isChecked());
            ticks[row.box->objectName()] = row.box->isChecked();
            for (const ExpiryStepInputs::Edit &edit : row.edits) {
                edit.edit->setText(QStringLiteral("Wert %1").arg(++value));
                texts[edit.edit->objectName()] = edit.edit->text();
            }
        }
    }
    TFrmMain &after = f.open();
    QVERIFY(f.reports.isEmpty());
    for (const TimeInput &input : after.timeInputs())
        QCOMPARE(input.edit->text(), texts.value(input.edit->objectName()));
    for (const ExpiryStepInputs &row : after.expiryStepInputs()) {
        // The message names the box, where a plain comparison of two bools would only print true
        // and false.
        QVERIFY2(row.box->isChecked() == ticks.value(row.box->objectName()), qPrintable(row.box->objectName()));
        for (const ExpiryStepInputs::Edit &edit : row.edits)
            QCOMPARE(edit.edit->text(), texts.value(edit.edit->objectName()));
    }
}

void TestMainForm::labelsEndWhereDesignedBeforeTheirEdits_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("edit");
    // Both edits begin at 104 and both labels at 48. With designed text widths of 31 and 51 the
    // gaps are 104 - 79 = 25 and 104 - 99 = 5 pixels.
    QTest::addColumn<int>("gap");
    // The room between a label's right end and its edit, as designed.
    QTest::newRow("Name:") << "LaName"
                           << "EdProgramm" << 104 - (48 + 31);
    QTest::newRow("Parameter:") << "LaParameter"
                                << "EdParameter" << 104 - (48 + 51);
}

void TestMainForm::labelsEndWhereDesignedBeforeTheirEdits()
{
    QFETCH(QString, label);
    QFETCH(QString, edit);
    QFETCH(int, gap);
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *caption = w.findChild<QLabel *>(label);
    auto *field = w.findChild<QLineEdit *>(edit);
    QVERIFY(caption && field);
    // The label's text starts at its left and is drawn whole.
    const int textWidth = caption->fontMetrics().horizontalAdvance(caption->text());
    QVERIFY2(caption->width() >= textWidth, "the caption is cut");
    // Measured from the end of the text, not of the label, which may be wider. A text of 31 pixels
    // in a label at 48 ends at 79 and leaves 25 before an edit at 104. Both x positions have to
    // count from the same parent.
    const int room = field->x() - (caption->x() + textWidth);
    // A narrower font leaves more room than designed and passes; only a text that comes closer to
    // its edit fails.
    QVERIFY2(room >= gap, qPrintable(QStringLiteral("the caption ends %1 px before its edit").arg(room)));
}

void TestMainForm::groupBoxCaptionSitsInTheFrameLine_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("Aktion") << "GrAktion";
    QTest::newRow("Zeit") << "GrZeit";
}

void TestMainForm::groupBoxCaptionSitsInTheFrameLine()
{
    QFETCH(QString, box);
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *group = w.findChild<QGroupBox *>(box);
    QVERIFY(group);
    verifyCaptionSitsInTheFrameLine(group);
}

void TestMainForm::programMenuShowsItsSeparatorLine()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // popup returns at once, whereas exec would wait here until the menu is closed.
    w.Programm1->popup(w.mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(w.Programm1));
    const QImage picture = w.Programm1->grab().toImage();
    const QRect quit = w.Programm1->actionGeometry(w.Beenden1);
    // Taken inside the entry's row close to its right edge, beyond the caption, where only the
    // menu's background is expected.
    const QColor background = picture.pixelColor(quit.right() - 3, quit.center().y());

    // A line of its own between the menu's top edge and "Beenden...".
    int lineRow = -1;
    // Leaves out the top two rows and the row next to the entry, so neither the menu's own border
    // nor the entry's edge is taken for the line. The search ends at the first match.
    for (int y = 2; y < quit.top() - 1 && lineRow < 0; ++y) {
        int marked = 0;
        for (int x = 0; x < picture.width(); ++x)
            marked += differs(picture.pixelColor(x, y), background);
        // More than half of the width has to stand out: in a menu 200 pixels wide that is at least
        // 101 pixels of one row, which single marks at the sides do not reach.
        if (marked > picture.width() / 2)
            lineRow = y;
    }
    QVERIFY2(lineRow >= 0, qPrintable(QString("no line above \"Beenden...\" at %1").arg(quit.top())));
    w.Programm1->hide();
}

void TestMainForm::closingDuringCountdownEndsCleanly()
{
    MainWindowFixture f;
    TFrmMain &w = f.open();
    w.show();
    // Makes an expiry noticeable: if closing set one off, a message box would open and hold up the
    // end.
    w.ChkTextAusgeben->setChecked(true);
    w.EdMinuten->setText("0");
    w.BtnStartClick();
    QVERIFY(w.countdown().isRunning());
    // Queued, because the menu entry has to be triggered while the application's event loop is
    // running; ending it earlier would have no effect on the exec that follows.
    QTimer::singleShot(50, &w, [&] { w.Beenden1->trigger(); });
    // Ends the loop with a code of its own if closing does not, so the test fails with 99 instead
    // of hanging. The timer is still pending after a pass, which is why this test is declared
    // last: a later one could have its event loop ended by it.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); }); // watchdog
    const int exitCode = QApplication::exec();
    // 0 means that the loop ended through the menu entry and not through the watchdog.
    QCOMPARE(exitCode, 0);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.countdown().isRunning());
    QVERIFY(f.sound.calls.count("stop") == 1); // only the START click's stop
    QVERIFY(f.shutdown.requests.isEmpty());
    QVERIFY(f.starter.calls.isEmpty());
}

// Creates the application object and runs the slots. The class is declared in a source file, so
// the moc output for its Q_OBJECT has to be included after it.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"

// The Info window's text: infos.txt read from real files (regular files,
// FIFOs, folders, device links, huge sparse files) and shown in the real
// window, driven with key events.

#include "HostileFiles.h"
#include "ui/InfoText.h"
#include "ui/UInfos.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QElapsedTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Spelled out here a second time, so that a change to the text infoErrorText() returns fails in
// initTestCase() before any test relies on it.
const QString ErrorText = QStringLiteral("Fehler: Datei \"infos.txt\" nicht gefunden!");

// Writes bytes as they are: without QIODevice::Text no line end is converted, so a test decides
// itself between CR LF and LF. False when the file can't be opened or takes fewer bytes than
// given. Truncating matters where a path is used again, since the tail of a longer earlier text
// would otherwise stay.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Records what the text area holds each time it paints, i.e. what the user sees.
class PaintRecorder : public QObject {
public:
    // The filter sits on the viewport because a scroll area's paint events go there, not to the
    // QPlainTextEdit itself.
    explicit PaintRecorder(QPlainTextEdit *memo) : m_memo(memo) { memo->viewport()->installEventFilter(this); }
    // Runs before the viewport handles the event, so the text noted is the one about to be drawn.
    // Returning false lets the paint go on as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted.append(m_memo->toPlainText());
        return false;
    }
    QStringList painted;

private:
    QPlainTextEdit *m_memo;
};

// Beats every few milliseconds while the event loop runs; the longest pause
// between two beats is the longest time the program did not answer.
class Heartbeat : public QObject {
public:
    // The clock starts with the object, so the wait for the first beat counts as a pause too.
    // restart() returns the milliseconds since the previous beat and begins the next measurement
    // in one step.
    Heartbeat()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longestPause = std::max(m_longestPause, m_sinceLastBeat.restart());
            ++beats;
        });
        m_sinceLastBeat.start();
        m_timer.start();
    }
    // Takes in the pause still running: if the loop has been blocked since the last beat, no
    // timeout has recorded that time yet.
    qint64 longestPause() const { return std::max(m_longestPause, m_sinceLastBeat.elapsed()); }
    int beats = 0;

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLastBeat;
    qint64 m_longestPause = 0;
};

} // namespace

// QtTest runs the private slots in the order declared; a slot with a partner ending in _data runs
// once for each row that partner adds. initTestCase() comes first, and a failure there skips the
// rest.
class TestInfos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // The reader on real files.
    void fileText_data();
    void fileText();
    void failureShowsTheErrorText_data();
    void failureShowsTheErrorText();
    void fileAtTheLimitIsRead();

    // The window.
    void showsTheFileAfreshAtEveryShowing();
    void longLinesWrap_data();
    void longLinesWrap();
    void largestFilesOpenWithoutFreezing_data();
    void largestFilesOpenWithoutFreezing();
    void unbrokenRuns_data();
    void unbrokenRuns();
    void keys_data();
    void keys();
    void centredOnTheDesktopFirstThenWhereItWasLeft();

private:
    // Shared by fileText(), fileAtTheLimitIsRead() and the centring test, and files stay in it
    // from one to the next. Tests that depend on what the folder holds make one of their own.
    QTemporaryDir m_dir;
};

void TestInfos::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(infoErrorText(), ErrorText);
    QCOMPARE(ErrorText.size(), 41);
}

void TestInfos::fileText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("CR LF") << QByteArray("eins\r\nzwei\r\ndrei") << "eins\nzwei\ndrei";
    QTest::newRow("LF only, as CR LF") << QByteArray("eins\nzwei\ndrei") << "eins\nzwei\ndrei";
    QTest::newRow("lone CR") << QByteArray("eins\rzwei\rdrei") << "eins\nzwei\ndrei";
    // The pair counts as one break only in the order CR LF. Here the LF is one break and the CR
    // after it, with no LF following, is another.
    QTest::newRow("LF CR makes two breaks") << QByteArray("eins\n\rzwei") << "eins\n\nzwei";
    QTest::newRow("CR CR LF makes two breaks") << QByteArray("eins\r\r\nzwei") << "eins\n\nzwei";
    QTest::newRow("trailing break kept") << QByteArray("eins\r\n") << "eins\n";
    QTest::newRow("byte-order mark shows as characters")
        << QByteArray("\xEF\xBB\xBFInfo") << QString::fromUtf8("ï»¿Info");
    // The length is given because a QByteArray made from a plain char pointer would stop at the
    // first NUL, and the bytes after it would never reach the file.
    QTest::newRow("NUL ends the text") << QByteArray("vorher\r\n\0nachher", 17) << "vorher\n";
    QTest::newRow("NUL first") << QByteArray("\0Text", 5) << "";
    // The literal is split after \xDF because "e" is a hex digit too: joined, the escape would
    // read on and swallow it.
    QTest::newRow("Windows-1252 umlauts") << QByteArray("Gr\xFC\xDF"
                                                        "e \xC4\xD6\xDC")
                                          << QString::fromUtf8("Grüße ÄÖÜ");
    // Bytes 0x80, 0x84 and 0x93 are control codes in Latin-1 but the euro sign and quotation marks
    // in Windows-1252, so this row tells the two decodings apart.
    QTest::newRow("Windows-1252, not Latin-1") << QByteArray("5 \x80 \x84x\x93") << QString::fromUtf8("5 € „x“");
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("tabs and blanks unchanged") << QByteArray("a\tb  c ") << "a\tb  c ";
}

void TestInfos::fileText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const QString path = m_dir.filePath(QStringLiteral("infos.txt"));
    QVERIFY(writeFile(path, bytes));
    QCOMPARE(loadInfoText(path), text);
}

void TestInfos::failureShowsTheErrorText_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO without writer") << "fifo";
    QTest::newRow("link to /dev/zero") << "dev-zero";
    QTest::newRow("link to /dev/urandom") << "dev-urandom";
    QTest::newRow("link to nothing") << "dangling";
    QTest::newRow("no read permission") << "unreadable";
    QTest::newRow("one byte over the limit") << "over-limit";
    QTest::newRow("sparse 10 GB") << "sparse-10g";
    QTest::newRow("empty path") << "empty-path";
}

void TestInfos::failureShowsTheErrorText()
{
    QFETCH(QString, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("infos.txt"));
    // resize() lengthens the file behind the four bytes written, so it reaches its size without
    // that much data being written. The LL keeps the product in 64 bits: 10 * 1024 * 1024 * 1024
    // is 10,737,418,240, too large for a 32-bit int.
    if (kind == "over-limit" || kind == "sparse-10g") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("Text") == 4);
        QVERIFY(file.resize(kind == "over-limit" ? InfoFileLimit + 1 : 10LL * 1024 * 1024 * 1024));
    } else if (kind == "empty-path") {
        // "missing" has no branch: the path stays valid and nothing is created there.
        path.clear();
    } else if (kind != "missing") {
        QVERIFY(makeHostileFile(path, kind));
    }

    QCOMPARE(loadInfoText(path), ErrorText);
    // The reader must report the failure itself: an empty result, unlike the empty bytes of an
    // empty file, which loadInfoText() turns into an empty text.
    QVERIFY(!readInfoFileBytes(path, InfoFileLimit).has_value());
}

// The lower side of the boundary that the "over-limit" row tests from above. Five bytes written at
// InfoFileLimit - 5 end exactly at the limit. The bytes are read rather than the text, because the
// zeros in front would end the text at once.
void TestInfos::fileAtTheLimitIsRead()
{
    const QString path = m_dir.filePath(QStringLiteral("limit.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.resize(InfoFileLimit - 5));
    QVERIFY(file.seek(InfoFileLimit - 5));
    QVERIFY(file.write("Ende!") == 5);
    // Closed before reading, so that bytes still in QFile's buffer are in the file.
    file.close();

    const std::optional<QByteArray> bytes = readInfoFileBytes(path, InfoFileLimit);
    QVERIFY(bytes.has_value());
    QCOMPARE(bytes->size(), InfoFileLimit);
    QVERIFY(bytes->endsWith("Ende!"));
}

void TestInfos::showsTheFileAfreshAtEveryShowing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + u'/';
    const QString path = folder + QStringLiteral("infos.txt");

    TFrmHelp help(folder);
    QCOMPARE(help.windowTitle(), QStringLiteral("Infos"));
    PaintRecorder recorder(help.MeInfos);

    // Each showing: what the file holds now; every paint shows exactly that,
    // never the design text nor the previous showing's text.
    const auto showAndCheck = [&](const QString &expected) {
        recorder.painted.clear();
        help.show();
        // In place as soon as show() returns, before any event is handled.
        QCOMPARE(help.MeInfos->toPlainText(), expected);
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        // Exposure alone doesn't prove a paint was recorded, and the loop below would pass over an
        // empty list without checking anything.
        QTRY_VERIFY(!recorder.painted.isEmpty());
        for (const QString &seen : std::as_const(recorder.painted))
            QCOMPARE(seen, expected);
        help.BtnOk->click();
        QVERIFY(help.isHidden());
    };

    showAndCheck(ErrorText);
    // A failed check inside the lambda returns only from the lambda, so the test has to ask for
    // the failure and stop by itself.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(writeFile(path, "Erste Fassung\r\nZeile 2\r\n"));
    showAndCheck(QStringLiteral("Erste Fassung\nZeile 2\n"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(writeFile(path, "Zweite Fassung"));
    showAndCheck(QStringLiteral("Zweite Fassung"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QFile::remove(path));
    showAndCheck(ErrorText);
}

void TestInfos::longLinesWrap_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QTextOption::WrapMode>("wrapMode");

    QByteArray prose;
    while (prose.size() < 2000)
        prose += "ein langer Satz ohne Zeilenumbruch ";
    QTest::newRow("prose wraps at word boundaries") << prose << QTextOption::WrapAtWordBoundaryOrAnywhere;
    // The limit is inclusive: a run of exactly UnbrokenRunLimit characters keeps word wrapping,
    // and only a longer one switches the window to WrapAnywhere.
    QTest::newRow("a word at the limit still wraps at words")
        << "Anfang " + QByteArray(UnbrokenRunLimit, 'x') + " Ende" << QTextOption::WrapAtWordBoundaryOrAnywhere;
    QTest::newRow("a giant word wraps anywhere")
        << "Anfang " + QByteArray(60000, 'x') + " Ende" << QTextOption::WrapAnywhere;
}

void TestInfos::longLinesWrap()
{
    QFETCH(QByteArray, line);
    QFETCH(QTextOption::WrapMode, wrapMode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The short head line makes the long line a block of its own, the last one, whose layout is
    // examined below.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("infos.txt")), "Kopf\r\n" + line));
    TFrmHelp help(dir.path() + u'/');
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));

    QCOMPARE(help.MeInfos->toPlainText(), "Kopf\n" + QString::fromLatin1(line));
    QCOMPARE(help.MeInfos->wordWrapMode(), wrapMode);
    const QTextBlock longLine = help.MeInfos->document()->lastBlock();
    // One block laid out in several lines is what shows the wrapping; the text itself gains no
    // line breaks from it.
    QVERIFY(longLine.layout()->lineCount() > 1);
    QVERIFY(!help.MeInfos->horizontalScrollBar()->isVisible());
    QVERIFY(help.MeInfos->verticalScrollBar()->isVisible());
}

void TestInfos::largestFilesOpenWithoutFreezing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shown");

    QByteArray prose;
    while (prose.size() < InfoFileLimit)
        prose += "Ein Absatz ohne Zeilenumbruch, der nicht enden will. ";
    prose.truncate(InfoFileLimit);
    QTest::newRow("one paragraph at the limit") << prose << true;
    QTest::newRow("one word at the limit") << QByteArray(InfoFileLimit, 'x') << true;
    QTest::newRow("line breaks alone at the limit") << QByteArray(InfoFileLimit, '\n') << true;
    QByteArray lines;
    // Each line is 78 letters plus CR LF, 80 bytes, so the loop stops at the last whole line that
    // fits under the limit and never cuts a CR LF in two.
    while (lines.size() + 80 <= InfoFileLimit)
        lines += QByteArray(78, 'z') + "\r\n";
    QTest::newRow("ordinary lines at the limit") << lines << true;
    QByteArray huge = prose;
    // Doubles the text each round, which gets past 8 MiB in a few steps; left() then cuts it to
    // size.
    while (huge.size() < 8 * 1024 * 1024)
        huge += huge;
    QTest::newRow("one paragraph of 8 MiB") << huge.left(8 * 1024 * 1024) << false;
}

void TestInfos::largestFilesOpenWithoutFreezing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shown);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("infos.txt")), bytes));
    TFrmHelp help(dir.path() + u'/');

    // Opened from the event loop, as the menu does; then the user jumps to
    // the end and back. The program answers throughout.
    Heartbeat heartbeat;
    QTimer::singleShot(0, &help, [&help] { help.show(); });
    QTRY_VERIFY(help.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QTest::keyClick(help.MeInfos, Qt::Key_End, Qt::ControlModifier);
    QTest::qWait(50);
    QTest::keyClick(help.MeInfos, Qt::Key_Home, Qt::ControlModifier);
    // Counted after the last key: waiting for three further beats makes sure that any pause the
    // keys caused has ended and been measured.
    const int beatsBefore = heartbeat.beats;
    QTRY_VERIFY(heartbeat.beats > beatsBefore + 2);
    // A stated limit for the user, not a speed measurement: generous on purpose.
    QVERIFY2(heartbeat.longestPause() < 2000,
             qPrintable(QStringLiteral("no answer for %1 ms").arg(heartbeat.longestPause())));

    const QString text = help.MeInfos->toPlainText();
    if (shown) {
        // Each CR in these rows belongs to a CR LF that becomes a single line feed, so the text is
        // shorter by the number of CRs: an 80-byte line gives 79 characters.
        QCOMPARE(text.size(), bytes.size() - bytes.count('\r'));
        QCOMPARE(text.left(20), QString::fromLatin1(bytes.left(20)));
    } else {
        QCOMPARE(text, ErrorText);
    }
    help.BtnOk->click();
}

void TestInfos::unbrokenRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("longest");

    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks only") << "  \t " << 0;
    QTest::newRow("words") << "ein Wort" << 4;
    QTest::newRow("line break ends a run") << "abc\ndefgh" << 5;
    QTest::newRow("tab ends a run") << "abcdef\tgh" << 6;
    // "a-b,c.d" is 7 characters long; only the blank before "e" ends it.
    QTest::newRow("punctuation belongs to the run") << "a-b,c.d e" << 7;
}

void TestInfos::unbrokenRuns()
{
    QFETCH(QString, text);
    QFETCH(int, longest);
    // QCOMPARE wants both sides of one type, and the column holds an int.
    QCOMPARE(longestUnbrokenRun(text), qsizetype(longest));
}

void TestInfos::keys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Return in the text") << QList<int>{Qt::Key_Return} << false;
    QTest::newRow("keypad Enter in the text") << QList<int>{Qt::Key_Enter} << false;
    QTest::newRow("Escape in the text") << QList<int>{Qt::Key_Escape} << false;
    QTest::newRow("typing changes nothing")
        << QList<int>{Qt::Key_X, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return} << false;
    QTest::newRow("Tab to OK, Return") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << true;
    // Escape leaves the window open even from the OK button, so the Return row above closes it
    // through the button and not through any key that arrives there.
    QTest::newRow("Tab to OK, Escape") << QList<int>{Qt::Key_Tab, Qt::Key_Escape} << false;
}

void TestInfos::keys()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, closes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("infos.txt")), "Text\r\n"));
    TFrmHelp help(dir.path() + u'/');
    help.show();
    // Waits for the active window, not just an exposed one, because QApplication::focusWidget() is
    // null until a window of the program is active.
    QVERIFY(QTest::qWaitForWindowActive(&help));
    QCOMPARE(QApplication::focusWidget(), help.MeInfos);
    // OK is the default button, which Return would normally press from elsewhere in a dialog; the
    // rows with Return in the text show that the text area keeps the key.
    QVERIFY(help.BtnOk->isDefault());

    // The focus is looked up anew for each key, so a Return after Tab goes to the control Tab has
    // moved to.
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(help.isVisible(), !closes);
    if (closes)
        QCOMPARE(help.result(), int(QDialog::Accepted));
    QCOMPARE(help.MeInfos->toPlainText(), QStringLiteral("Text\n"));
}

void TestInfos::centredOnTheDesktopFirstThenWhereItWasLeft()
{
    QWidget parent;
    // Small and in the corner, so that a window centred on its parent would land far from the
    // middle of the desktop and fail the check below.
    parent.setGeometry(0, 0, 160, 120);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    TFrmHelp help(m_dir.path() + u'/', &parent);
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    const QPoint desktopCentre = parent.screen()->virtualGeometry().center();
    // Two pixels of tolerance, both axes together, leave room for halves rounded in either centre.
    QVERIFY((help.geometry().center() - desktopCentre).manhattanLength() <= 2);
    QCOMPARE(help.size(), QSize(576, 461));

    // An offset well beyond that tolerance: centring again at the second showing could not be
    // mistaken for staying put.
    const QPoint leftAt = help.pos() + QPoint(41, -29);
    help.move(leftAt);
    help.BtnOk->click();
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QCOMPARE(help.pos(), leftAt);
}

QTEST_MAIN(TestInfos)
#include "tst_infos.moc"

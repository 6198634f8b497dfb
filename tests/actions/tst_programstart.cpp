// Starting a program or opening a document, with real child processes: a
// recorder program that writes down its arguments, and the real xdg-open,
// which finds a recording handler through a private XDG_DATA_HOME and
// XDG_CONFIG_HOME (a .desktop entry and a mimeapps.list), as a desktop's
// default application would be found.

#include "ArgumentRecorder.h"

#include "actions/ProgramStart.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Starts recorder scripts and opens documents through makeProgramStarter(), and judges each start
// by which of two record files then exists: the one the program writes or the one the desktop's
// handler writes. initTestCase() builds everything in one temporary folder, makes it the current
// folder and points PATH and the desktop variables into it, so the tests depend on it having run.
// init() deletes both records before every data row, so a record that turns up later belongs to
// the row being run. Each test also checks that the other record stayed away.
class TestProgramStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void programGetsTheArgumentsOfTheWindowsRules_data();
    void programGetsTheArgumentsOfTheWindowsRules();
    void bareNameIsLookedUpOnThePath_data();
    void bareNameIsLookedUpOnThePath();
    void desktopOpensWhatIsNoProgram_data();
    void desktopOpensWhatIsNoProgram();
    void nothingToStart_data();
    void nothingToStart();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool writeScript(const QString &name, const QByteArray &body, bool executable = true);

    // Holds every script, document, folder and record of the test, and is deleted together with
    // the test object.
    QTemporaryDir m_dir;
    // Written by recorder.sh as well as by bin/lumbo-test-recorder, so it shows that a program ran
    // but not which of the two.
    QString m_programRecord;
    QString m_desktopRecord;
    QByteArray m_oldPath;
};

// Returns false when the file can't be opened, is written only in part or can't be given its
// permissions, so callers wrap it in QVERIFY.
bool TestProgramStart::writeScript(const QString &name, const QByteArray &body, bool executable)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        return false;
    // Closing flushes the buffered bytes, and Linux refuses to execute a file that is still open
    // for writing.
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

void TestProgramStart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty(), "xdg-open is missing (xdg-utils)");
    // The folder goes into the desktop entry as raw bytes, so it is encoded the way file names
    // are.
    const QByteArray dir = QFile::encodeName(m_dir.path());

    // Its working folder and then each argument, so that spaces, quotes and
    // newlines arrive unchanged.
    m_programRecord = path(QStringLiteral("program-record"));
    QVERIFY(ArgumentRecorder::write(path(QStringLiteral("recorder.sh")), m_programRecord));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
    // Under this name the recorder exists only in bin, not in the current folder, so a record can
    // only come from the search along PATH.
    QVERIFY(ArgumentRecorder::write(path(QStringLiteral("bin/lumbo-test-recorder")), m_programRecord));

    // The desktop's default application for everything the tests open.
    m_desktopRecord = path(QStringLiteral("desktop-record"));
    QVERIFY(ArgumentRecorder::write(path(QStringLiteral("desktop-handler.sh")), m_desktopRecord));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("data/applications")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("config")));
    QFile entry(path(QStringLiteral("data/applications/lumbo-test-handler.desktop")));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    // %u stands for a single file or URL, which is why the handler is expected to record exactly
    // one argument.
    entry.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + dir + "/desktop-handler.sh %u\n");
    entry.close();
    QFile mimeapps(path(QStringLiteral("config/mimeapps.list")));
    QVERIFY(mimeapps.open(QIODevice::WriteOnly));
    // A new row in desktopOpensWhatIsNoProgram_data() with another file type or scheme needs its
    // own line here, or this handler is not its default.
    mimeapps.write("[Default Applications]\n"
                   "text/plain=lumbo-test-handler.desktop\n"
                   "inode/directory=lumbo-test-handler.desktop\n"
                   "x-scheme-handler/https=lumbo-test-handler.desktop\n"
                   "x-scheme-handler/http=lumbo-test-handler.desktop\n"
                   "x-scheme-handler/mailto=lumbo-test-handler.desktop\n");
    mimeapps.close();
    // xdg-open's own way for a desktop it does not know, with our handler first;
    // it looks at file types only when it sees a display, and never opens one.
    qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
    qputenv("DISPLAY", ":lumbo-test");
    qunsetenv("WAYLAND_DISPLAY");
    // xdg-open also consults BROWSER, which could send the web address to the real browser of
    // whoever runs the tests.
    qunsetenv("BROWSER");

    QFile document(path(QStringLiteral("notes.txt")));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("a document\n");
    document.close();
    // As every file on a FAT, exFAT or NTFS drive looks.
    QVERIFY(writeScript(QStringLiteral("executable-notes.txt"), "a document with the executable bit\n"));
    // The kernel won't execute a text without a #! line, but a shell would run it as its own
    // script, and then no desktop record would appear.
    QVERIFY(writeScript(QStringLiteral("script-without-interpreter"), "echo this is no program\n"));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    // Rows such as ./recorder.sh and ./notes.txt resolve against this folder, and the recorder
    // reports it as its working folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));

    m_oldPath = qgetenv("PATH");
    // The private folder comes first, and the old PATH stays behind it because xdg-open and the
    // tools it calls are found there.
    qputenv("PATH", QFile::encodeName(path(QStringLiteral("bin"))) + ':' + m_oldPath);
}

void TestProgramStart::init()
{
    QFile::remove(m_programRecord);
    QFile::remove(m_desktopRecord);
}

void TestProgramStart::cleanupTestCase()
{
    qputenv("PATH", m_oldPath);
    // Leaves the temporary folder before it is deleted, so the process doesn't stay in a folder
    // that is gone.
    QDir::setCurrent(QDir::tempPath());
}

void TestProgramStart::programGetsTheArgumentsOfTheWindowsRules_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("arguments");

    // Nothing is expanded, substituted or redirected.
    QTest::newRow("quotes, variable, separator")
        << QStringLiteral("a \"b c\" $HOME ; rm x") << QStringList{"a", "b c", "$HOME", ";", "rm", "x"};
    QTest::newRow("substitutions and redirection")
        << QStringLiteral("$(touch pwned) `id` > out | cat && *")
        << QStringList{"$(touch", "pwned)", "`id`", ">", "out", "|", "cat", "&&", "*"};
    QTest::newRow("no parameters") << QString() << QStringList{};
    QTest::newRow("blanks only") << QStringLiteral(" \t ") << QStringList{};
    // Only double quotes group words.
    QTest::newRow("single quotes are literal") << QStringLiteral("'one two'") << QStringList{"'one", "two'"};
    QTest::newRow("umlauts") << QStringLiteral("Grüße \"Ä Ö\"") << QStringList{"Grüße", "Ä Ö"};
    // One empty argument, unlike the rows above with no parameters or only blanks, which give no
    // argument at all.
    QTest::newRow("empty argument") << QStringLiteral("\"\"") << QStringList{""};
    QTest::newRow("empty arguments between others") << QStringLiteral("a \"\" b \"\"") << QStringList{"a", "", "b", ""};
    QTest::newRow("quoted part inside a word") << QStringLiteral("--name=\"A B\"x") << QStringList{"--name=A Bx"};
    // The program starter sees "say ""hi""": the first quote opens the group, each doubled quote
    // inside gives one literal quote, and the last one closes it, leaving say "hi".
    QTest::newRow("doubled quote inside quotes") << QStringLiteral("\"say \"\"hi\"\"\"") << QStringList{"say \"hi\""};
    QTest::newRow("escaped quote") << QStringLiteral("\\\"x\\\"") << QStringList{"\"x\""};
    // Two backslashes before a quote give one backslash and the quote still groups, so a\\"b c"
    // becomes a\b c. Three give one backslash and a literal quote, so d\\\"e becomes d\"e.
    QTest::newRow("backslashes before a quote")
        << QStringLiteral("a\\\\\"b c\" d\\\\\\\"e") << QStringList{"a\\b c", "d\\\"e"};
    QTest::newRow("other backslashes are literal")
        << QStringLiteral("C:\\Temp\\ \\\\server\\share") << QStringList{"C:\\Temp\\", "\\\\server\\share"};
    QTest::newRow("unclosed quote runs to the end") << QStringLiteral("\"a b") << QStringList{"a b"};
}

void TestProgramStart::programGetsTheArgumentsOfTheWindowsRules()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, arguments);

    QVERIFY(makeProgramStarter()->startProgram(path(QStringLiteral("recorder.sh")), parameters));
    // The child runs on its own after startProgram() returns, so its record has to be polled for.
    QTRY_VERIFY(QFile::exists(m_programRecord));
    // The started program inherits the current folder.
    QCOMPARE(ArgumentRecorder::read(m_programRecord), QStringList{m_dir.path()} + arguments);
    // A shell would have created these two in the current folder, through the touch and the
    // redirection in the "substitutions and redirection" row.
    QVERIFY(!QFile::exists(path(QStringLiteral("pwned"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("out"))));
    QVERIFY(!QFile::exists(m_desktopRecord));
}

void TestProgramStart::bareNameIsLookedUpOnThePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("runs");
    QTest::newRow("program on the path") << QStringLiteral("lumbo-test-recorder") << true;
    // The current folder is no part of the search, as in a shell.
    QTest::newRow("program in the current folder only") << QStringLiteral("recorder.sh") << false;
    QTest::newRow("unknown name") << QStringLiteral("lumbo-no-such-program") << false;
    // The slash makes it a path instead of a bare name, so PATH plays no part.
    QTest::newRow("relative path in the current folder") << QStringLiteral("./recorder.sh") << true;
}

void TestProgramStart::bareNameIsLookedUpOnThePath()
{
    QFETCH(QString, name);
    QFETCH(bool, runs);
    QCOMPARE(makeProgramStarter()->startProgram(name, QStringLiteral("x \"\"")), runs);
    if (runs) {
        QTRY_VERIFY(QFile::exists(m_programRecord));
        // A null QString equals an empty one, so the last entry stands for the "" parameter. The
        // extra parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(ArgumentRecorder::read(m_programRecord), (QStringList{m_dir.path(), QStringLiteral("x"), QString()}));
    } else {
        // Absence can't be polled for, so a program started by mistake gets this time to leave its
        // record.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(m_programRecord));
    }
    QVERIFY(!QFile::exists(m_desktopRecord));
}

void TestProgramStart::desktopOpensWhatIsNoProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("handed");

    const QString dir = m_dir.path() + u'/';
    QTest::newRow("document") << dir + "notes.txt" << dir + "notes.txt";
    // The desktop is expected to get the absolute path, whatever form the name had.
    QTest::newRow("document by relative path") << QStringLiteral("./notes.txt") << dir + "notes.txt";
    QTest::newRow("document with the executable bit") << dir + "executable-notes.txt" << dir + "executable-notes.txt";
    QTest::newRow("script without #! line") << dir + "script-without-interpreter" << dir + "script-without-interpreter";
    // Folders normally carry the executable bit too, so that bit alone doesn't make something a
    // program.
    QTest::newRow("folder") << dir + "folder" << dir + "folder";
    QTest::newRow("web address") << QStringLiteral("https://www.example.org/a?b=c")
                                 << QStringLiteral("https://www.example.org/a?b=c");
    QTest::newRow("mail address") << QStringLiteral("mailto:timer@example.org")
                                  << QStringLiteral("mailto:timer@example.org");
}

void TestProgramStart::desktopOpensWhatIsNoProgram()
{
    QFETCH(QString, name);
    QFETCH(QString, handed);
    // The parameters are the program's; the desktop does not get them.
    QVERIFY(makeProgramStarter()->startProgram(name, QStringLiteral("ignored parameters")));
    // xdg-open is itself a script that runs other tools before the handler starts, hence more time
    // than the default.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_desktopRecord), 10000);
    const QStringList opened = ArgumentRecorder::readArguments(m_desktopRecord);
    // Guards opened[0] below and shows that the ignored parameters were not passed along.
    QCOMPARE(opened.size(), 1);
    // xdg-open hands a local file on as a path or as a file: URL.
    QVERIFY2(opened[0] == handed || QUrl(opened[0]) == QUrl::fromLocalFile(handed), qPrintable(opened[0]));
    QVERIFY(!QFile::exists(m_programRecord));
}

void TestProgramStart::nothingToStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty name") << QString();
    QTest::newRow("missing file") << path(QStringLiteral("missing.sh"));
    QTest::newRow("missing bare name") << QStringLiteral("missing.txt");
}

void TestProgramStart::nothingToStart()
{
    QFETCH(QString, name);
    // A missing file must be reported as false here and not handed to the desktop, which the
    // record check below confirms.
    QVERIFY(!makeProgramStarter()->startProgram(name, QStringLiteral("a b")));
    QTest::qWait(300);
    QVERIFY(!QFile::exists(m_desktopRecord));
    QVERIFY(!QFile::exists(m_programRecord));
}

// The application object is created before initTestCase() runs, so the made-up DISPLAY set there
// can't disturb its creation.
QTEST_MAIN(TestProgramStart)
#include "tst_programstart.moc"

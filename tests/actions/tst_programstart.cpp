// Starting a program or opening a document: a real child process that records
// its arguments, and Qt's URL handler hook standing in for the desktop.

#include "actions/ProgramStart.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Receives what would otherwise go to the desktop's default application.
class DesktopOpenRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestProgramStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void executableGetsLiteralArguments_data();
    void executableGetsLiteralArguments();
    void bareNameRunsTheFileInTheCurrentFolder();
    void otherFilesGoToTheDesktop_data();
    void otherFilesGoToTheDesktop();
    void nothingToStart_data();
    void nothingToStart();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList recordedRun() const;

    QTemporaryDir m_dir;
    DesktopOpenRecorder m_desktop;
    QString m_recorder;
    QString m_record;
};

void TestProgramStart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_desktop, "open");

    // Writes its working folder and then each argument, NUL-terminated, so
    // that spaces, quotes and newlines arrive unchanged.
    m_record = path(QStringLiteral("record"));
    m_recorder = path(QStringLiteral("recorder.sh"));
    QFile script(m_recorder);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "{ printf '%s\\0' \"$PWD\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \""
                 + QFile::encodeName(m_record) + ".tmp\"\n"
                 "mv \"" + QFile::encodeName(m_record) + ".tmp\" \"" + QFile::encodeName(m_record) + "\"\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

    QFile document(path(QStringLiteral("notes.txt")));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("a document\n");
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestProgramStart::init()
{
    m_desktop.opened.clear();
    QFile::remove(m_record);
}

void TestProgramStart::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDir::setCurrent(QDir::tempPath());
}

QStringList TestProgramStart::recordedRun() const
{
    QFile record(m_record);
    if (!record.open(QIODevice::ReadOnly))
        return {};
    QStringList fields = QString::fromUtf8(record.readAll()).split(QChar(0));
    fields.removeLast(); // after the last terminator
    return fields;
}

void TestProgramStart::executableGetsLiteralArguments_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("arguments");

    // Split as a shell splits words, but nothing is expanded or redirected.
    QTest::newRow("quotes, variable, separator")
        << QStringLiteral("a \"b c\" $HOME ; rm x")
        << QStringList{"a", "b c", "$HOME", ";", "rm", "x"};
    QTest::newRow("substitutions and redirection")
        << QStringLiteral("$(touch pwned) `id` > out | cat && *")
        << QStringList{"$(touch", "pwned)", "`id`", ">", "out", "|", "cat", "&&", "*"};
    QTest::newRow("no parameters") << QString() << QStringList{};
    QTest::newRow("spaces only") << QStringLiteral("   ") << QStringList{};
    // Only double quotes group words, as on a Windows command line.
    QTest::newRow("single quotes are literal")
        << QStringLiteral("'one two'") << QStringList{"'one", "two'"};
    QTest::newRow("umlauts") << QStringLiteral("Grüße \"Ä Ö\"") << QStringList{"Grüße", "Ä Ö"};
}

void TestProgramStart::executableGetsLiteralArguments()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, arguments);

    QVERIFY(startProgram(m_recorder, parameters));
    QTRY_VERIFY(QFile::exists(m_record));
    // The started program inherits the current folder.
    QCOMPARE(recordedRun(), QStringList{m_dir.path()} + arguments);
    QVERIFY(m_desktop.opened.isEmpty());
    QVERIFY(!QFile::exists(path(QStringLiteral("pwned"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("out"))));
}

void TestProgramStart::bareNameRunsTheFileInTheCurrentFolder()
{
    // No slash in the name: still the file found here, not a search of PATH.
    QVERIFY(startProgram(QStringLiteral("recorder.sh"), QStringLiteral("x")));
    QTRY_VERIFY(QFile::exists(m_record));
    QCOMPARE(recordedRun(), (QStringList{m_dir.path(), QStringLiteral("x")}));
}

void TestProgramStart::otherFilesGoToTheDesktop_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("document") << path(QStringLiteral("notes.txt"));
    QTest::newRow("document by relative name") << QStringLiteral("notes.txt");
    QTest::newRow("folder") << path(QStringLiteral("folder"));
}

void TestProgramStart::otherFilesGoToTheDesktop()
{
    QFETCH(QString, name);
    QVERIFY(startProgram(name, QStringLiteral("ignored parameters")));
    QCOMPARE(m_desktop.opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath())});
}

void TestProgramStart::nothingToStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty name") << QString();
    QTest::newRow("missing file") << path(QStringLiteral("missing.sh"));
}

void TestProgramStart::nothingToStart()
{
    QFETCH(QString, name);
    QVERIFY(!startProgram(name, QStringLiteral("a b")));
    QVERIFY(m_desktop.opened.isEmpty());
}

QTEST_MAIN(TestProgramStart)
#include "tst_programstart.moc"

// The executable's folder cut from its path, by the system's separators.

#include "core/Application.h"

#include <QtTest>

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void extractFilePath_data();
    void extractFilePath();
};

// The expected folder keeps its closing separator, so a file name can be appended directly.
void TestApplication::extractFilePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("unix") << "/opt/lumbo/lumbo-timer"
                          << "/opt/lumbo/";
    // The separator is also the whole folder here and must not be cut away.
    QTest::newRow("root") << "/lumbo-timer"
                          << "/";
    // Without a separator the result is empty, not ".".
    QTest::newRow("no separator") << "timer"
                                  << "";
#ifdef Q_OS_WIN
    QTest::newRow("windows") << "C:\\Programme\\Timer\\timer.exe"
                             << "C:\\Programme\\Timer\\";
    // On Windows the colon ends the folder part as well, and no backslash is added after it.
    QTest::newRow("drive only") << "C:timer.exe"
                                << "C:";
#else
    // On Linux only "/" separates; "\\" and ":" belong to names.
    QTest::newRow("colon in the program's name") << "/opt/lumbo/lumbo:timer"
                                                 << "/opt/lumbo/";
    QTest::newRow("colon and backslash in folders") << "/opt/a:b/c\\d/timer"
                                                    << "/opt/a:b/c\\d/";
    // With no "/" in it, the whole text is one file name on Linux.
    QTest::newRow("backslash only") << "C:\\Programme\\timer.exe"
                                    << "";
#endif
}

void TestApplication::extractFilePath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    // The "::" is needed: inside the class the plain name finds the slot, which takes no
    // arguments.
    QCOMPARE(::extractFilePath(path), folder);
}

QTEST_GUILESS_MAIN(TestApplication)
#include "tst_application.moc"

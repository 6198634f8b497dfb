/*
 * Checks how an error's message becomes a report: when a full stop is added, and that an exception
 * thrown in guarded code is reported while the program goes on. The tests put a collecting
 * function in place with setExceptionReporter, let guarded and connectGuarded run code that
 * throws, and compare the collected texts. The reporter is shared by the whole program and here
 * refers to a list local to the test, so it is set before the first error and emptied before the
 * results are compared.
 */
#include "ui/ExceptionReport.h"

#include <QtTest>

// A sender whose signal the test emits by hand.
class Emitter : public QObject {
    Q_OBJECT
signals:
    void fired(int value);
};

class TestExceptionReport : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data();
    void fullStopRule();
    void guardedReportsAndGoesOn();
    void connectedHandlerErrorIsReportedEachTime();
};

// The last character decides: one that sorts after the full stop (0x2E) gets a stop added, others
// leave the text alone. So "a-" (0x2D) stays and "a/" (0x2F) becomes "a/.".
void TestExceptionReport::fullStopRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // An empty message has no last character to judge and stays empty.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("full stop") << "Fertig."
                               << "Fertig.";
    QTest::newRow("lone full stop") << "."
                                    << ".";
    QTest::newRow("exclamation") << "Achtung!"
                                 << "Achtung!";
    QTest::newRow("closing parenthesis") << "(siehe oben)"
                                         << "(siehe oben)";
    QTest::newRow("hyphen sorts before full stop") << "a-"
                                                   << "a-";
    QTest::newRow("letter") << "a"
                            << "a.";
    QTest::newRow("digit") << "Fehler 5"
                           << "Fehler 5.";
    QTest::newRow("slash sorts after full stop") << "a/"
                                                 << "a/.";
    QTest::newRow("umlaut") << QString::fromUtf8("Schön") << QString::fromUtf8("Schön.");
    QTest::newRow("conversion error") << QString::fromUtf8("'' ist kein gültiger Integerwert")
                                      << QString::fromUtf8("'' ist kein gültiger Integerwert.");
}

void TestExceptionReport::fullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(exceptionReportText(message), shown);
}

void TestExceptionReport::guardedReportsAndGoesOn()
{
    QStringList reports;
    setExceptionReporter([&](const QString &text) { reports << text; });
    bool after = false;
    guarded([] { throw EIniFileException("In /x/options.ini kann nicht geschrieben werden"); });
    guarded([] { throw std::runtime_error("plain"); });
    // Throws nothing and so adds no report; it runs although the two calls before it failed.
    guarded([&] { after = true; });
    setExceptionReporter({});
    QCOMPARE(reports, QStringList({"In /x/options.ini kann nicht geschrieben werden.", "plain."}));
    QVERIFY(after);
}

void TestExceptionReport::connectedHandlerErrorIsReportedEachTime()
{
    QStringList reports;
    setExceptionReporter([&](const QString &text) { reports << text; });
    Emitter sender;
    int runs = 0;
    // Qt does not support exceptions leaving a slot, so the error has to be caught between the
    // signal and this handler.
    connectGuarded(&sender, &Emitter::fired, this, [&] {
        ++runs;
        throw EConvertError("'x' ist kein gültiger Integerwert");
    });
    emit sender.fired(1);
    emit sender.fired(2);
    setExceptionReporter({});
    QCOMPARE(runs, 2);
    // Two equal entries: the first error neither ends the connection nor silences the second
    // report.
    QCOMPARE(reports, QStringList(2, QString::fromUtf8("'x' ist kein gültiger Integerwert.")));
}

QTEST_GUILESS_MAIN(TestExceptionReport)
#include "tst_exceptionreport.moc"

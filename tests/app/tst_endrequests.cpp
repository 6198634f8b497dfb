// The signals that ask the program to end reach it in its event loop, and
// only while it watches them; the whole program's answer to them is tested
// in a desktop session (tests/ui/desktop_session.py, "signals").

#include "app/EndRequests.h"

#include <QtTest>

#include <csignal>

class TestEndRequests : public QObject {
    Q_OBJECT
private slots:
    void signalEndsThroughTheEventLoop_data();
    void signalEndsThroughTheEventLoop();
};

void TestEndRequests::signalEndsThroughTheEventLoop_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestEndRequests::signalEndsThroughTheEventLoop()
{
    QFETCH(int, signalNumber);
    int ends = 0;
    {
        const auto requests = makeEndRequests([&] { ++ends; });
        QVERIFY(::raise(signalNumber) == 0); // without the watch, this would end the test
        QCOMPARE(ends, 0);                   // nothing runs inside the handler
        QTRY_COMPARE(ends, 1);
        // Two at once, before the loop comes round: at least one more end, and the process lives on.
        QVERIFY(::raise(signalNumber) == 0);
        QVERIFY(::raise(signalNumber) == 0);
        QTRY_VERIFY(ends >= 2);
    }
    // Once nobody watches, the signal's own handling is back.
    struct sigaction now = {};
    QVERIFY(::sigaction(signalNumber, nullptr, &now) == 0);
    QVERIFY(now.sa_handler == SIG_DFL);
}

QTEST_GUILESS_MAIN(TestEndRequests)
#include "tst_endrequests.moc"

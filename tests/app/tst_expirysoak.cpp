// A thousand expiries in a row through the real main window, with the real
// sound module, the real desktop notification on a private bus and the test
// PulseAudio, under a watchdog: a main thread that stops answering for 2 s
// has every thread's backtrace written to the output, and one that never
// answers again ends the test; every 50th expiry, and the one after the
// last, must be heard at the sink. How long and how much memory it took is the
// benchmark's business (bench-soak), not this test's.

#include "ExpirySoak.h"
#include "HangWatchdog.h"
#include "SinkCapture.h"
#include "TestServices.h"

#include "ui/mainform.h"

#include <QLabel>
#include <QtTest>

namespace {

int soakCycles()
{
    if (const int cycles = qEnvironmentVariableIntValue("LUMBO_SOAK_CYCLES"); cycles > 0)
        return cycles;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 250; // several times slower under the sanitizers
#else
    return 1000;
#endif
}

} // namespace

class TestExpirySoak : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void manyExpiriesKeepTheWindowAnswering();

private:
    std::unique_ptr<HangWatchdog> m_watchdog;
};

void TestExpirySoak::initTestCase()
{
    requireTestServices(TestService::AudioSink, TestService::PrivateBus);
    m_watchdog = std::make_unique<HangWatchdog>();
}

void TestExpirySoak::manyExpiriesKeepTheWindowAnswering()
{
    ExpirySoak soak(QStringLiteral(LUMBO_SOUND_MODULE), QStringLiteral(LUMBO_GONG_WAV));
    QString error;
    QVERIFY2(soak.start(&error), qPrintable(error));
    SinkCapture sink;
    QVERIFY2(sink.start(&error), qPrintable(error));
    // Most cycles stop the sound before it reaches the sink; every 50th lets
    // it be heard, so that an expiry gone silent in between is found.
    const int cycles = soakCycles();
    QList<int> silent;
    for (int i = 1; i <= cycles; ++i) {
        const auto before = SinkCapture::Clock::now();
        soak.cycle();
        // Under the sanitizers a load can outlast the 2-s wait; the sound
        // then plays when it is done, seconds later.
        if (i % 50 == 0 && !QTest::qWaitFor([&] { return sink.heard(before).audible; }, 12000))
            silent << i;
    }
    QCOMPARE(silent, QList<int>());

    QCOMPARE(m_watchdog->hangs(), 0);
    QCOMPARE(soak.reports(), QStringList());
    QCOMPARE(soak.window().LaZeit->text(), QStringLiteral("Der Timer ist abgelaufen!"));
    // Never more than one notification open: each but the last expiry's was
    // taken away by the next START (one withdrawn before it was shown never
    // reached the server).
    QTest::qWait(500); // the last answers of the server
    const int shown = soak.notificationCalls(QStringLiteral("Notify"));
    QVERIFY(shown > 0);
    QCOMPARE(soak.notificationCalls(QStringLiteral("CloseNotification")), shown - 1);

    // And after all of them, the next expiry is heard.
    const auto before = SinkCapture::Clock::now();
    soak.cycle();
    QTRY_VERIFY_WITH_TIMEOUT(sink.heard(before).audible, 3000);
    QCOMPARE(m_watchdog->hangs(), 0);
}

QTEST_MAIN(TestExpirySoak)
#include "tst_expirysoak.moc"

// Restart and power-off requests, made against a private D-Bus daemon with a
// stand-in login manager. The machine's own system bus is never reached: the
// address is set to a dead end before any test runs, and every test checks
// that it points into this test's own folder before it asks for a shutdown.

#include "PrivateBus.h"
#include "TestServices.h"

#include "actions/Shutdown.h"

#include <QTemporaryDir>
#include <QtTest>

class TestShutdown : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestsReachTheLoginManager();
    void silentFalseWithoutALoginManager_data();
    void silentFalseWithoutALoginManager();
    void reachesABusThatWasRestarted();
    void asksWhetherItWouldComply_data();
    void asksWhetherItWouldComply();
    void unreachableWithoutALoginManager();

private:
    void useBus(const QString &address);
    bool systemBusIsOurs() const;
    QString newFolder();

    QTemporaryDir m_dir;
    int m_folders = 0;
};

// Never let a shutdown request go anywhere but a bus of this test.
#define REQUIRE_OUR_SYSTEM_BUS()                                                                                       \
    do {                                                                                                               \
        if (!systemBusIsOurs())                                                                                        \
            QFAIL(qPrintable("DBUS_SYSTEM_BUS_ADDRESS is not a private test bus: '"                                    \
                             + qgetenv("DBUS_SYSTEM_BUS_ADDRESS") + "'"));                                             \
    } while (false)

void TestShutdown::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestShutdown::init()
{
    // A dead end unless the test sets up a bus of its own.
    useBus(QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus-here")));
}

void TestShutdown::useBus(const QString &address)
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
}

bool TestShutdown::systemBusIsOurs() const
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.startsWith(QStringLiteral("unix:path=") + m_dir.path() + u'/');
}

QString TestShutdown::newFolder()
{
    const QString name = QStringLiteral("bus%1").arg(++m_folders);
    QDir(m_dir.path()).mkdir(name);
    return m_dir.filePath(name);
}

void TestShutdown::requestsReachTheLoginManager()
{
    requireTestServices(TestService::PrivateBus);
    PrivateBus bus(newFolder(), true);
    QString error;
    QVERIFY2(bus.start(&error), qPrintable(error));
    useBus(bus.address());
    REQUIRE_OUR_SYSTEM_BUS();

    QVERIFY(makeComputerShutdown()->ShutdownComputer(ShutdownFlags::ForcedRestart));
    QVERIFY(makeComputerShutdown()->ShutdownComputer(ShutdownFlags::ForcedPowerOff));
    // Both requests, in order, each without an interactive prompt.
    QTRY_COMPARE(bus.loginManagerCalls(),
                 (QStringList{QStringLiteral("Reboot false"), QStringLiteral("PowerOff false")}));
}

void TestShutdown::silentFalseWithoutALoginManager_data()
{
    QTest::addColumn<bool>("busRuns");
    QTest::newRow("bus without a login manager") << true;
    QTest::newRow("no bus at all") << false;
}

void TestShutdown::silentFalseWithoutALoginManager()
{
    QFETCH(bool, busRuns);
    PrivateBus bus(newFolder(), false);
    if (busRuns) {
        requireTestServices(TestService::PrivateBus);
        QString error;
        QVERIFY2(bus.start(&error), qPrintable(error));
        useBus(bus.address());
    }
    REQUIRE_OUR_SYSTEM_BUS();

    // An exception would fail the test as well: failures are silent.
    QVERIFY(!makeComputerShutdown()->ShutdownComputer(ShutdownFlags::ForcedRestart));
    QVERIFY(!makeComputerShutdown()->ShutdownComputer(ShutdownFlags::ForcedPowerOff));
}

void TestShutdown::reachesABusThatWasRestarted()
{
    requireTestServices(TestService::PrivateBus);
    const QString folder = newFolder();
    QString error;
    {
        PrivateBus first(folder, true);
        QVERIFY2(first.start(&error), qPrintable(error));
        useBus(first.address().section(u',', 0, 0)); // the socket, as a system would name it
        REQUIRE_OUR_SYSTEM_BUS();
        QVERIFY(makeComputerShutdown()->ShutdownComputer(ShutdownFlags::ForcedRestart));
        QTRY_COMPARE(first.loginManagerCalls(), QStringList{QStringLiteral("Reboot false")});
    }
    // The same socket, a new daemon: the old connection is dead and must be replaced.
    QFile::remove(folder + QStringLiteral("/login1-calls"));
    PrivateBus second(folder, true);
    QVERIFY2(second.start(&error), qPrintable(error));
    REQUIRE_OUR_SYSTEM_BUS();
    QVERIFY(makeComputerShutdown()->ShutdownComputer(ShutdownFlags::ForcedPowerOff));
    QTRY_COMPARE(second.loginManagerCalls(), QStringList{QStringLiteral("PowerOff false")});
}

void TestShutdown::asksWhetherItWouldComply_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::newRow("power-off, password") << ShutdownFlags::ForcedPowerOff << "can-power-off=challenge"
                                         << "CanPowerOff"
                                         << "challenge";
    QTest::newRow("power-off, yes") << ShutdownFlags::ForcedPowerOff << "can-reboot=no"
                                    << "CanPowerOff"
                                    << "yes";
    QTest::newRow("restart, no") << ShutdownFlags::ForcedRestart << "can-reboot=no"
                                 << "CanReboot"
                                 << "no";
    QTest::newRow("restart, not available") << ShutdownFlags::ForcedRestart << "can-reboot=na"
                                            << "CanReboot"
                                            << "na";
}

void TestShutdown::asksWhetherItWouldComply()
{
    requireTestServices(TestService::PrivateBus);
    QFETCH(quint32, flags);
    QFETCH(QString, option);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    PrivateBus bus(newFolder(), false, {"--login-manager=" + option});
    QString error;
    QVERIFY2(bus.start(&error), qPrintable(error));
    useBus(bus.address());
    REQUIRE_OUR_SYSTEM_BUS();

    QObject context;
    QStringList answers;
    makeComputerShutdown()->askAllowed(flags, &context, [&](const QString &a) { answers << a; });
    QTRY_COMPARE(answers, QStringList{answer});
    // Asked only: nothing is restarted or powered off.
    QCOMPARE(bus.loginManagerCalls(), QStringList{question});
}

void TestShutdown::unreachableWithoutALoginManager()
{
    requireTestServices(TestService::PrivateBus);
    PrivateBus bus(newFolder(), false);
    QString error;
    QVERIFY2(bus.start(&error), qPrintable(error));
    for (const QString &address : {bus.address(), QStringLiteral("unix:path=") + m_dir.filePath("no-bus-here")}) {
        useBus(address);
        REQUIRE_OUR_SYSTEM_BUS();
        QObject context;
        QStringList answers;
        makeComputerShutdown()->askAllowed(ShutdownFlags::ForcedPowerOff, &context,
                                           [&](const QString &answer) { answers << answer; });
        // A bus without a login manager, or no bus at all: nothing could carry
        // it out, and the START notice says so.
        QTRY_COMPARE(answers, QStringList{"unreachable"});
        QTest::qWait(200);
        QCOMPARE(answers.size(), 1);
    }
}

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"

// The sleep block against a stand-in desktop portal on a private session bus
// and a stand-in login manager on a private system bus: which of them is
// asked, with what reason, and that the block ends at release, at a new hold,
// and when the program holding it is killed.

#include "PrivateBus.h"
#include "TestServices.h"

#include "actions/SleepBlock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString Reason = QStringLiteral("Der Timer läuft: Herunterfahren in 1 Std 59 Min");
// Run as a child: hold the block until killed.
const char HolderArgument[] = "--hold-sleep-block";

// The fields of a record line, which the stand-ins separate by tabs.
QStringList fields(const QString &line)
{
    return line.split(u'\t');
}

} // namespace

class TestSleepBlock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void thePortalComesFirst();
    void theLoginManagerWithoutAPortal();
    void aNewHoldReplacesTheOld_data();
    void aNewHoldReplacesTheOld();
    void releasedWhileTheAnswerIsOnItsWay_data();
    void releasedWhileTheAnswerIsOnItsWay();
    void endsWithAKilledProgram_data();
    void endsWithAKilledProgram();
    void nothingToAskIsSilent();
    void aHungSessionBusLeavesItToTheLoginManager();

private:
    // The session bus (portal or not) and the system bus (with the login manager).
    bool startBuses(bool portal);
    QString newFolder();

    QTemporaryDir m_dir;
    int m_folders = 0;
    std::unique_ptr<PrivateBus> m_session;
    std::unique_ptr<PrivateBus> m_system;
};

void TestSleepBlock::initTestCase()
{
    requireTestServices(TestService::PrivateBus);
    QVERIFY(m_dir.isValid());
}

void TestSleepBlock::init()
{
    // Dead ends unless a test starts buses of its own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.filePath("no-session-bus").toUtf8());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + m_dir.filePath("no-system-bus").toUtf8());
}

void TestSleepBlock::cleanup()
{
    m_session.reset();
    m_system.reset();
}

QString TestSleepBlock::newFolder()
{
    const QString name = QStringLiteral("bus%1").arg(++m_folders);
    QDir(m_dir.path()).mkdir(name);
    return m_dir.filePath(name);
}

bool TestSleepBlock::startBuses(bool portal)
{
    QString error;
    m_session = std::make_unique<PrivateBus>(newFolder(), false,
                                             portal ? QStringList{QStringLiteral("--portal")} : QStringList{});
    m_system = std::make_unique<PrivateBus>(newFolder(), true);
    if (!m_session->start(&error) || !m_system->start(&error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_session->address().toUtf8());
    // Never the machine's own system bus.
    if (!m_system->address().startsWith(QStringLiteral("unix:path=") + m_dir.path()))
        return false;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_system->address().toUtf8());
    return true;
}

void TestSleepBlock::thePortalComesFirst()
{
    QVERIFY(startBuses(true));
    auto block = makeSleepBlock();
    block->hold(Reason);
    QTRY_COMPARE(m_session->portalCalls().size(), 1);
    // Flag 4: suspend.
    QCOMPARE(fields(m_session->portalCalls().at(0)), (QStringList{"Inhibit 1", "4", Reason}));

    block->release();
    QTRY_COMPARE(m_session->portalCalls().value(1), QString("Closed 1"));
    QTest::qWait(300);
    QVERIFY2(m_system->loginManagerCalls().isEmpty(), "the login manager was asked as well");
}

void TestSleepBlock::theLoginManagerWithoutAPortal()
{
    QVERIFY(startBuses(false));
    auto block = makeSleepBlock();
    block->hold(Reason);
    QTRY_COMPARE(m_system->loginManagerCalls().size(), 1);
    // A "block" lock on sleep: a "delay" lock would let the computer sleep a few seconds later.
    QCOMPARE(fields(m_system->loginManagerCalls().at(0)),
             (QStringList{"Inhibit 1", "sleep", "Lumbo Timer", "block", Reason}));
    QTest::qWait(300);
    QCOMPARE(m_system->loginManagerCalls().size(), 1); // still held

    block->release();
    QTRY_COMPARE(m_system->loginManagerCalls().value(1), QString("Released 1"));
}

void TestSleepBlock::aNewHoldReplacesTheOld_data()
{
    QTest::addColumn<bool>("portal");
    QTest::newRow("portal") << true;
    QTest::newRow("login manager") << false;
}

void TestSleepBlock::aNewHoldReplacesTheOld()
{
    // Pause and resume: the second block carries the new reason; one is held at a time.
    QFETCH(bool, portal);
    QVERIFY(startBuses(portal));
    auto calls = [&] { return portal ? m_session->portalCalls() : m_system->loginManagerCalls(); };
    const QString released = portal ? QStringLiteral("Closed 1") : QStringLiteral("Released 1");
    auto block = makeSleepBlock();
    block->hold(Reason);
    QTRY_COMPARE(calls().size(), 1);
    block->hold(QStringLiteral("Der Timer läuft: Neustart in 5 Min"));
    QTRY_COMPARE(calls().size(), 3);
    QVERIFY2(calls().contains(released), qPrintable(calls().join(" / ")));
    QCOMPARE(fields(calls().filter("Inhibit 2").value(0)).last(), QString("Der Timer läuft: Neustart in 5 Min"));
    QTest::qWait(300); // the answer reaches us (one still on its way at the end goes with the connection)
    block.reset();     // the program ends
    QTRY_COMPARE(calls().size(), 4);
    QCOMPARE(calls().last(), QString(released).replace(u'1', u'2'));
}

void TestSleepBlock::releasedWhileTheAnswerIsOnItsWay_data()
{
    aNewHoldReplacesTheOld_data();
}

void TestSleepBlock::releasedWhileTheAnswerIsOnItsWay()
{
    // Start and stop at once: whatever arrives after the stop is given back.
    QFETCH(bool, portal);
    QVERIFY(startBuses(portal));
    auto calls = [&] { return portal ? m_session->portalCalls() : m_system->loginManagerCalls(); };
    auto block = makeSleepBlock();
    block->hold(Reason);
    block->release();
    if (portal) {
        // Either the question had not left yet (the bus is reached in the
        // background), or the block came and went at once: none stays.
        QTest::qWait(500);
        QVERIFY2(calls().isEmpty() || calls() == (QStringList{"Inhibit 1\t4\t" + Reason, "Closed 1"}),
                 qPrintable(calls().join(" / ")));
    } else {
        // The portal's refusal came after the stop: the login manager is not asked at all.
        QTest::qWait(500);
        QCOMPARE(calls(), QStringList{});
    }
}

void TestSleepBlock::endsWithAKilledProgram_data()
{
    aNewHoldReplacesTheOld_data();
}

void TestSleepBlock::endsWithAKilledProgram()
{
    QFETCH(bool, portal);
    QVERIFY(startBuses(portal));
    auto calls = [&] { return portal ? m_session->portalCalls() : m_system->loginManagerCalls(); };
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {HolderArgument});
    QVERIFY(holder.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(calls().size(), 1, 15000);
    QTest::qWait(300);
    QCOMPARE(calls().size(), 1);

    holder.kill(); // SIGKILL: nothing of the program runs any more
    QVERIFY(holder.waitForFinished());
    QTRY_COMPARE(calls().size(), 2);
    QCOMPARE(calls().at(1), portal ? QString("Gone 1") : QString("Released 1"));
}

void TestSleepBlock::nothingToAskIsSilent()
{
    // No session bus anywhere and no system bus: nothing is held, nothing
    // fails, and no bus is started for us.
    const QString runtime = m_dir.filePath("empty-runtime");
    QDir().mkpath(runtime);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    auto block = makeSleepBlock();
    block->hold(Reason);
    QTest::qWait(300); // any answer would arrive
    block->release();
    block->hold(Reason);
    block.reset();
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    QVERIFY2(QDir(runtime).isEmpty(), "a bus was started for us");
}

void TestSleepBlock::aHungSessionBusLeavesItToTheLoginManager()
{
    QVERIFY(startBuses(true));
    // A session bus that takes connections and never answers.
    const QByteArray path = QFile::encodeName(m_dir.filePath("hung-session-bus"));
    const int hung = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(hung >= 0 && size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), path.size());
    const auto closeHung = qScopeGuard([hung] { ::close(hung); });
    QVERIFY(::bind(hung, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(hung, 4) == 0);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.filePath("hung-session-bus").toUtf8());
    auto block = makeSleepBlock();
    block->hold(Reason);
    QTRY_COMPARE(m_system->loginManagerCalls().size(), 1);
    QVERIFY(m_system->loginManagerCalls().at(0).startsWith("Inhibit 1\tsleep"));
    block->release();
    QTRY_COMPARE(m_system->loginManagerCalls().value(1), QString("Released 1"));
}

// As a child process: holds the block until it is killed.
static int holdUntilKilled(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto block = makeSleepBlock();
    block->hold(Reason);
    return app.exec();
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], HolderArgument) == 0)
        return holdUntilKilled(argc, argv);
    QCoreApplication app(argc, argv);
    TestSleepBlock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sleepblock.moc"

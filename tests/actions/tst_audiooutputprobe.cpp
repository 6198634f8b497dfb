// Whether the sound can reach a sound server, asked as the sound output asks
// before each sound: real sockets, a real client configuration file, and the
// environment a session gives the program.

#include "ListeningSocket.h"

#include "actions/AudioOutputProbe.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

class TestAudioOutputProbe : public QObject {
    Q_OBJECT
private slots:
    void findsAServerWhereTheSessionSaysItIs_data();
    void findsAServerWhereTheSessionSaysItIs();
};

void TestAudioOutputProbe::findsAServerWhereTheSessionSaysItIs_data()
{
    QTest::addColumn<QString>("pulseServer");  // {dir} is the test's folder; "-" leaves it unset
    QTest::addColumn<QString>("clientConfig"); // the client configuration's text; empty: none
    QTest::addColumn<bool>("reachable");

    QTest::newRow("named socket that answers") << "unix:{dir}/live" << QString() << true;
    // The test creates nothing under the name "dead", so connecting to it fails.
    QTest::newRow("named socket of a server gone") << "unix:{dir}/dead" << QString() << false;
    QTest::newRow("a plain path") << "{dir}/live" << QString() << true;
    QTest::newRow("bound to a machine") << "{0123abcd}unix:{dir}/live" << QString() << true;
    QTest::newRow("gone, then one that answers") << "unix:{dir}/dead unix:{dir}/live" << QString() << true;
    // Nothing in the test serves this address, so the row expects a network server to count as
    // reachable without proof.
    QTest::newRow("a server on the network") << "tcp:audio.example:4713" << QString() << true;
    QTest::newRow("the session's own socket") << "-" << QString() << true;
    // The text names no server, but it is not empty, and that keeps the test from opening the
    // session's own socket.
    QTest::newRow("no server anywhere") << "-" << QStringLiteral("; default-server =\n") << false;
    QTest::newRow("named in the client configuration")
        << "-" << QStringLiteral("autospawn = no\ndefault-server = tcp:audio.example\n") << true;
    // The environment goes before the file: the same default-server line would make the probe
    // succeed if PULSE_SERVER were unset.
    QTest::newRow("client configuration beside a named socket")
        << "unix:{dir}/dead" << QStringLiteral("default-server = tcp:audio.example\n") << false;
}

void TestAudioOutputProbe::findsAServerWhereTheSessionSaysItIs()
{
    QFETCH(QString, pulseServer);
    QFETCH(QString, clientConfig);
    QFETCH(bool, reachable);
    // Short: a socket's path has room for 107 bytes.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/probe-XXXXXX"));
    QVERIFY(dir.isValid());
    // The folder has to exist before the session's socket is bound at runtime/pulse/native, as
    // binding creates no folders.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("runtime/pulse")));
    ListeningSocket live(dir.filePath(QStringLiteral("live")));
    QVERIFY(live.isListening());
    // The session's own socket answers only in the row that names none.
    std::optional<ListeningSocket> session;
    if (pulseServer == u"-" && clientConfig.isEmpty()) {
        session.emplace(dir.filePath(QStringLiteral("runtime/pulse/native")));
        QVERIFY(session->isListening());
    }
    const QString config = dir.filePath(QStringLiteral("client.conf"));
    if (!clientConfig.isEmpty()) {
        // Leaving the block destroys the QFile, which flushes and closes it before the probe reads
        // the file.
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(clientConfig.toUtf8());
    }

    const QStringList names{"PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_CLIENTCONFIG", "XDG_RUNTIME_DIR",
                            "XDG_CONFIG_HOME"};
    // Holds only variables that were set, so that restoring can tell an empty variable from an
    // unset one.
    QHash<QString, QByteArray> saved;
    for (const QString &name : names) {
        if (qEnvironmentVariableIsSet(qPrintable(name)))
            saved[name] = qgetenv(qPrintable(name));
    }
    // Set up before the first change, so it also runs when a failed check returns early, and the
    // next row starts from the original environment.
    auto restore = qScopeGuard([&] {
        for (const QString &name : names) {
            if (saved.contains(name))
                qputenv(qPrintable(name), saved[name]);
            else
                qunsetenv(qPrintable(name));
        }
    });
    // FETCHed text is a local copy, so replacing {dir} in it leaves the row's data alone. Both
    // places are filled in the row with two sockets.
    if (pulseServer == u"-")
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", pulseServer.replace(QStringLiteral("{dir}"), dir.path()).toUtf8());
    qunsetenv("PULSE_RUNTIME_PATH");
    // Points into the test's folder even when no file was written there, so the variable does not
    // lead to the configuration of whoever runs the test.
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(config));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("runtime"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));

    QCOMPARE(makeAudioOutputProbe()->canReachAnOutput(), reachable);
}

QTEST_GUILESS_MAIN(TestAudioOutputProbe)
#include "tst_audiooutputprobe.moc"

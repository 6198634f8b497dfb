// Which media backend plays the sound. Qt chooses it once per process, when
// the first media object is made, and ends the process when the name it is
// given cannot be loaded; so the cases that make a player each run in a
// process of their own (ctest runs one test function per process, see
// CMakeLists.txt).

#include "SinkCapture.h"
#include "TestServices.h"
#include "TestSounds.h"

#include "actions/MediaBackend.h"
#include "actions/SoundOutput_qt.h"
#include "core/Exceptions.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSoundBackend : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void choosesAnInstalledBackend_data();
    void choosesAnInstalledBackend();
    void findsTheInstalledBackends();
    // One of these per process:
    void unknownBackendNamedByTheUserStillPlays();
    void noBackendAtAllIsASoundError();
    void noAudioOutputIsASoundError();

private:
    QTemporaryDir m_dir;
};

void TestSoundBackend::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestSoundBackend::choosesAnInstalledBackend_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QString>("chosen");

    const QStringList both{"ffmpeg", "gstreamer"};
    QTest::newRow("nothing asked: GStreamer") << QString() << both << "gstreamer";
    QTest::newRow("the user's choice, installed") << "ffmpeg" << both << "ffmpeg";
    QTest::newRow("the user's choice, missing") << "android" << both << "gstreamer";
    QTest::newRow("only ffmpeg installed") << QString() << QStringList{"ffmpeg"} << "ffmpeg";
    QTest::newRow("missing choice, only ffmpeg") << "gstreamer" << QStringList{"ffmpeg"} << "ffmpeg";
    QTest::newRow("none installed") << "gstreamer" << QStringList{} << QString();
}

void TestSoundBackend::choosesAnInstalledBackend()
{
    QFETCH(QString, requested);
    QFETCH(QStringList, available);
    QFETCH(QString, chosen);
    QCOMPARE(chooseMediaBackend(requested, available), chosen);
}

void TestSoundBackend::findsTheInstalledBackends()
{
    // Debian's Qt 6.4 ships GStreamer's (qt6-multimedia-dev pulls it in).
    QVERIFY2(availableMediaBackends().contains(u"gstreamer"), qPrintable(availableMediaBackends().join(u',')));
    const QStringList paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({m_dir.path()});
    QVERIFY(availableMediaBackends().isEmpty());
    QCoreApplication::setLibraryPaths(paths);
}

void TestSoundBackend::unknownBackendNamedByTheUserStillPlays()
{
    requireTestServices(TestService::AudioSink);
    // Qt 6.4 would end the process here (exit 134).
    qputenv("QT_MEDIA_BACKEND", "no-such-backend");
    const QString tone = m_dir.filePath("tone.wav");
    QVERIFY(TestSounds::writeToneWav(tone, 440, 0.5));
    SinkCapture sink;
    QVERIFY(sink.start());
    QtSoundOutput sound;
    QVERIFY_THROWS_NO_EXCEPTION(sound.PlaySound(tone));
    QTRY_VERIFY_WITH_TIMEOUT(sink.heard().audible, 3000);
    // The user's own setting is left as it was, for the programs started later.
    QCOMPARE(qgetenv("QT_MEDIA_BACKEND"), QByteArray("no-such-backend"));
}

void TestSoundBackend::noBackendAtAllIsASoundError()
{
    qunsetenv("QT_MEDIA_BACKEND");
    QCoreApplication::setLibraryPaths({m_dir.path()}); // Qt finds no plugins at all
    const QString tone = m_dir.filePath("tone.wav");
    QVERIFY(TestSounds::writeToneWav(tone, 440, 0.5));
    // Held in memory, a short sound needs no media player; one too long to
    // hold (here: every one) is the media player's.
    QtSoundOutput sound(QtSoundOutput::DefaultOpenTimeoutMs, {}, 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            sound.PlaySound(tone);
            QFAIL("no error without a media backend");
        } catch (const EMCIDeviceError &e) {
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("Die Sounddatei \"%1\" kann nicht abgespielt werden: ").arg(tone)),
                     qPrintable(e.message()));
        }
    }
    QVERIFY(!sound.hasPlayer());
    QVERIFY_THROWS_NO_EXCEPTION(sound.StopSound());
    QVERIFY(!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"));
}

// Run with PULSE_SERVER pointing at nothing: no sound server, no device.
void TestSoundBackend::noAudioOutputIsASoundError()
{
    if (!qEnvironmentVariable("PULSE_SERVER").contains(u"nowhere"))
        QSKIP("run by ctest with PULSE_SERVER pointing at no server");
    const QString tone = m_dir.filePath("tone.wav");
    QVERIFY(TestSounds::writeToneWav(tone, 440, 0.5));
    QtSoundOutput sound;
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            sound.PlaySound(tone);
            QFAIL("no error without an audio output");
        } catch (const EMCIDeviceError &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Die Sounddatei \"%1\" kann nicht abgespielt werden: Es ist kein "
                                    "Audioausgabegerät erreichbar (weder ein Soundserver noch eine "
                                    "Soundkarte)")
                         .arg(tone));
        }
    }
    // Within the bounded wait each time.
    QVERIFY2(clock.elapsed() < 2 * QtSoundOutput::DefaultOpenTimeoutMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY_THROWS_NO_EXCEPTION(sound.StopSound());
}

QTEST_MAIN(TestSoundBackend)
#include "tst_soundbackend.moc"

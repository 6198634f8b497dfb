// The program's sound output as the program uses it: the sound module is loaded
// from its file on the first playable sound and not a moment before, and a
// module that cannot be loaded is reported like a sound that cannot be played.
// This test links the program's library only, so whatever of GStreamer and the
// sound server's client library is in the process came in through the module.

#include "SinkCapture.h"
#include "TestServices.h"
#include "TestSounds.h"

#include "actions/SoundOutputLoader.h"
#include "core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// Whether a shared library whose file name starts with stem is mapped into this process.
bool isMapped(const QString &stem)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray wanted = '/' + stem.toLocal8Bit();
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int slash = line.lastIndexOf('/');
        if (slash >= 0 && line.mid(slash).startsWith(wanted))
            return true;
    }
    return false;
}

} // namespace

class TestSoundOutputLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // First: once one test has loaded the module, it stays in the process.
    void loadsTheModuleOnTheFirstPlayableSoundOnly();
    void unloadableModuleIsASoundError_data();
    void unloadableModuleIsASoundError();
    void goneFilePlaysTheReplacement();
    void fileChangedAfterStartIsCuedAtOnce_data();
    void fileChangedAfterStartIsCuedAtOnce();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestSoundOutputLoader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(TestSounds::writeToneWav(path(QStringLiteral("tone.wav")), 440.0, 0.6));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.wav")));
    QVERIFY(TestSounds::writeFile(path(QStringLiteral("not-a-library.so")), "just text\n"));
}

void TestSoundOutputLoader::loadsTheModuleOnTheFirstPlayableSoundOnly()
{
    QVERIFY2(!isMapped(QStringLiteral("libgstreamer")), "GStreamer is linked into the program");
    QVERIFY2(!isMapped(QStringLiteral("libpulse")), "the sound server's client library is linked into the program");

    SoundOutputLoader sound(QStringLiteral(LUMBO_SOUND_MODULE));
    sound.StopSound();
    // No gong given: nothing plays for these.
    for (const QString &skipped : {QString(), path(QStringLiteral("missing.wav")), path(QStringLiteral("folder.wav"))})
        QVERIFY_THROWS_NO_EXCEPTION(sound.PlaySound(skipped));
    QVERIFY(!sound.isLoaded());
    QVERIFY(!isMapped(QStringLiteral("libgstreamer")));

    requireTestServices(TestService::AudioSink);
    SinkCapture sink;
    QString error;
    QVERIFY2(sink.start(&error), qPrintable(error));
    sound.PlaySound(path(QStringLiteral("tone.wav")));
    QVERIFY(sound.isLoaded());
    QVERIFY(isMapped(QStringLiteral("libgstreamer")));
    QVERIFY(isMapped(QStringLiteral("libpulse")));
    QVERIFY2(!isMapped(QStringLiteral("libQt6Multimedia")), "Qt Multimedia came in with the module");
    QTRY_VERIFY_WITH_TIMEOUT(sink.heard().audible, 3000);
    sound.StopSound();
}

void TestSoundOutputLoader::unloadableModuleIsASoundError_data()
{
    QTest::addColumn<QString>("modulePath");
    QTest::addColumn<QString>("reason");
    const QString missing = QStringLiteral("Das Soundmodul \"%1\" fehlt; bitte das Programm neu installieren");
    const QString broken = QStringLiteral(
        "Das Soundmodul \"%1\" kann nicht geladen werden; es ist beschädigt oder gehört nicht zu diesem Programm");
    const QString qtCore = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    QTest::newRow("no module file") << path(QStringLiteral("missing-module.so"))
                                    << missing.arg(path(QStringLiteral("missing-module.so")));
    QTest::newRow("not a library") << path(QStringLiteral("not-a-library.so"))
                                   << broken.arg(path(QStringLiteral("not-a-library.so")));
    QTest::newRow("a library without the entry point") << qtCore << broken.arg(qtCore);
}

void TestSoundOutputLoader::unloadableModuleIsASoundError()
{
    QFETCH(QString, modulePath);
    QFETCH(QString, reason);
    SoundOutputLoader sound(modulePath);
    // Nothing to play: the module is not even looked for.
    QVERIFY_THROWS_NO_EXCEPTION(sound.PlaySound(path(QStringLiteral("missing.wav"))));

    const QString tone = path(QStringLiteral("tone.wav"));
    for (int attempt = 0; attempt < 2; ++attempt) { // and again on the next sound
        try {
            sound.PlaySound(tone);
            QFAIL("no error for a module that cannot be loaded");
        } catch (const EMCIDeviceError &error) {
            const QString start = QStringLiteral("Die Sounddatei \"%1\" kann nicht abgespielt werden: ").arg(tone);
            QVERIFY2(error.message().startsWith(start), qPrintable(error.message()));
            QCOMPARE(error.message().mid(start.size()), reason); // says why, in German
        }
        QVERIFY(!sound.isLoaded());
        QVERIFY_THROWS_NO_EXCEPTION(sound.StopSound());
    }
}

// A file that is gone (the program's folder moved, the file deleted) plays
// the program's own gong instead; anything else that cannot be played is
// skipped or refused as before.
void TestSoundOutputLoader::goneFilePlaysTheReplacement()
{
    requireTestServices(TestService::AudioSink);
    const QString gong = path(QStringLiteral("eigener-gong.wav"));
    QVERIFY(TestSounds::writeToneWav(gong, 660.0, 0.6));
    QVERIFY(QFile::link(path(QStringLiteral("nowhere.wav")), path(QStringLiteral("dangling.wav"))));
    SoundOutputLoader sound(QStringLiteral(LUMBO_SOUND_MODULE));
    const QString gone = path(QStringLiteral("alter-ordner/gong.wav"));
    QCOMPARE(sound.replacementFor(gone), QString()); // no replacement given
    sound.setReplacementSound(gong);
    QCOMPARE(sound.replacementFor(gone), gong);
    QCOMPARE(sound.replacementFor(path(QStringLiteral("dangling.wav"))), gong);
    // A folder where the sound should be is the same mistake as a gone file.
    const QString folder = path(QStringLiteral("folder.wav"));
    QCOMPARE(sound.replacementFor(folder), gong);
    for (const QString &kept : {QString(), path(QStringLiteral("tone.wav"))})
        QCOMPARE(sound.replacementFor(kept), QString());
    // The notification says why the gong sounds, naming the user's file.
    QCOMPARE(sound.expiryNote(gone).note,
             QStringLiteral("Die Sounddatei \"%1\" wurde nicht gefunden; es klingt der Gong.").arg(gone));
    QCOMPARE(sound.expiryNote(folder).note,
             QStringLiteral("\"%1\" ist keine Datei, sondern ein Ordner oder Gerät; es klingt der Gong.").arg(folder));

    SinkCapture sink;
    QString error;
    QVERIFY2(sink.start(&error), qPrintable(error));
    sound.PlaySound(gone);
    QTRY_VERIFY_WITH_TIMEOUT(sink.heard().audible, 3000);
    QTest::qWait(900);
    const SinkCapture::Heard heard = sink.heard();
    QVERIFY2(qAbs(heard.frequencyHz - 660.0) < 660.0 * 0.05, qPrintable(QString::number(heard.frequencyHz)));
    sound.StopSound();

    // A gong that cannot be played either: the error names the user's file.
    QVERIFY(TestSounds::writeFile(gong, "kein Klang\n"));
    try {
        sound.PlaySound(gone);
        QFAIL("no error for an unplayable replacement");
    } catch (const EMCIDeviceError &e) {
        QVERIFY2(
            e.message().startsWith(QStringLiteral("Die Sounddatei \"%1\" kann nicht abgespielt werden: ").arg(gone)),
            qPrintable(e.message()));
    }

    // Without the replacement file the gone file is skipped, as before.
    QVERIFY(QFile::remove(gong));
    QCOMPARE(sound.replacementFor(gone), QString());
    QVERIFY_THROWS_NO_EXCEPTION(sound.PlaySound(gone));
}

// The file changes while the countdown runs: the change is cued when it
// happens, not when the sound is due, so that it too is heard on the tick. The
// first read of each "slow-*" file is held up (as a disk that spins up), far
// longer than the tick allows: only a cue made beforehand is on time.
void TestSoundOutputLoader::fileChangedAfterStartIsCuedAtOnce_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<double>("heardHz");
    QTest::newRow("replaced by renaming") << "rename" << 660.0;
    QTest::newRow("deleted: the gong") << "delete" << 330.0;
}

void TestSoundOutputLoader::fileChangedAfterStartIsCuedAtOnce()
{
    requireTestServices(TestService::AudioSink);
    const int slowReadMs = qEnvironmentVariableIntValue("LUMBO_SLOW_READ_MS");
    if (slowReadMs < 2000)
        QSKIP("run by ctest, which preloads the slow-read library");
    QFETCH(QString, change);
    QFETCH(double, heardHz);
    const QString file = path(QStringLiteral("slow-wecker-%1.wav").arg(change));
    const QString gong = path(QStringLiteral("slow-gong-%1.wav").arg(change));
    QVERIFY(TestSounds::writeToneWav(file, 440.0, 0.6));
    QVERIFY(TestSounds::writeToneWav(gong, 330.0, 0.6));
    SoundOutputLoader sound(QStringLiteral(LUMBO_SOUND_MODULE));
    sound.setReplacementSound(gong);
    sound.PrepareSound(file);
    QTest::qWait(slowReadMs + 500);

    if (change == u"rename") {
        const QString fresh = file + QStringLiteral(".neu");
        QVERIFY(TestSounds::writeToneWav(fresh, 660.0, 0.6));
        QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()) == 0);
    } else {
        QVERIFY(QFile::remove(file));
    }
    QTest::qWait(slowReadMs + 1000);

    SinkCapture sink;
    QVERIFY(sink.start());
    const auto due = SinkCapture::Clock::now();
    sound.PlaySound(file);
    QTest::qWait(1200);
    const SinkCapture::Heard heard = sink.heard(due);
    QVERIFY2(heard.audible, "nothing reached the sink");
    const double late = std::chrono::duration<double>(heard.firstAudible - due).count();
    QVERIFY2(late < 0.3, qPrintable(QStringLiteral("heard %1 s after it was due").arg(late)));
    QVERIFY2(qAbs(heard.frequencyHz - heardHz) < heardHz * 0.05, qPrintable(QString::number(heard.frequencyHz)));
    sound.StopSound();
    sound.ReleaseSound();
}

QTEST_MAIN(TestSoundOutputLoader)
#include "tst_soundoutputloader.moc"

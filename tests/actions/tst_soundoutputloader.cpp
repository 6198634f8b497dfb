// The program's sound output as the program uses it: the sound module is loaded
// from its file on the first playable sound and not a moment before, and a
// module that cannot be loaded is reported like a sound that cannot be played.
// This test links the program's library only, so whatever of Qt Multimedia is
// in the process came in through the module.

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
    QVERIFY2(!isMapped(QStringLiteral("libQt6Multimedia")), "Qt Multimedia is linked into the program");
    QVERIFY2(!isMapped(QStringLiteral("libgstreamer")), "GStreamer is linked into the program");

    SoundOutputLoader sound(QStringLiteral(LUMBO_SOUND_MODULE));
    sound.StopSound();
    for (const QString &skipped : {QString(), path(QStringLiteral("missing.wav")), path(QStringLiteral("folder.wav"))})
        QVERIFY_THROWS_NO_EXCEPTION(sound.PlaySound(skipped));
    QVERIFY(!sound.isLoaded());
    QVERIFY(!isMapped(QStringLiteral("libQt6Multimedia")));

    requireTestServices(TestService::AudioSink);
    SinkCapture sink;
    QString error;
    QVERIFY2(sink.start(&error), qPrintable(error));
    sound.PlaySound(path(QStringLiteral("tone.wav")));
    QVERIFY(sound.isLoaded());
    QVERIFY(isMapped(QStringLiteral("libQt6Multimedia")));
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
    for (const QString &kept : {QString(), path(QStringLiteral("folder.wav")), path(QStringLiteral("tone.wav"))})
        QCOMPARE(sound.replacementFor(kept), QString());

    SinkCapture sink;
    QString error;
    QVERIFY2(sink.start(&error), qPrintable(error));
    sound.PlaySound(gone);
    QTRY_VERIFY_WITH_TIMEOUT(sink.heard().audible, 3000);
    QTest::qWait(900);
    const SinkCapture::Heard heard = sink.heard();
    QVERIFY2(qAbs(heard.frequencyHz - 660.0) < 660.0 * 0.05, qPrintable(QString::number(heard.frequencyHz)));
    sound.StopSound();

    // Without the replacement file the gone file is skipped, as before.
    QVERIFY(QFile::remove(gong));
    QCOMPARE(sound.replacementFor(gone), QString());
    QVERIFY_THROWS_NO_EXCEPTION(sound.PlaySound(gone));
}

QTEST_MAIN(TestSoundOutputLoader)
#include "tst_soundoutputloader.moc"

// A program killed while saving leaves the options file whole: all of the
// old save or all of the new one, never a mix. The hidden copies such kills
// leave beside it are gone after the next save.

#include "OptionsSamples.h"
#include "settings/UFile.h"
#include "SettingsTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>

class TestSaveInterrupted : public QObject {
    Q_OBJECT
private slots:
    void killedAtRandomMoments();
};

void TestSaveInterrupted::killedAtRandomMoments()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    SaveOptions(sampleA(), dir.filePath("a.ini"));
    SaveOptions(sampleB(), dir.filePath("b.ini"));
    const QByteArray fileA = fileBytes(dir.filePath("a.ini"));
    const QByteArray fileB = fileBytes(dir.filePath("b.ini"));
    QVERIFY(QFile::remove(dir.filePath("a.ini")) && QFile::remove(dir.filePath("b.ini")));
    SaveOptions(sampleA(), path);

    const auto hiddenFiles = [&] {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    };
    // How long a save takes here (a millisecond or so; several under the
    // sanitizers): the kills land anywhere in a few of them.
    QElapsedTimer timing;
    timing.start();
    for (int i = 0; i < 20; ++i)
        SaveOptions(i % 2 ? sampleA() : sampleB(), dir.filePath("timing.ini"));
    const qint64 saveUs = timing.nsecsElapsed() / 1000 / 20;
    QVERIFY(QFile::remove(dir.filePath("timing.ini")));
    const auto windowUs = quint32(std::clamp<qint64>(4 * saveUs, 3000, 200000));
    int endedWithB = 0;
    int leftBehind = 0;
    for (int round = 0; round < 200; ++round) {
        QProcess saver;
        saver.start(QStringLiteral(LUMBO_SAVE_HELPER), {"loop", path});
        QVERIFY(saver.waitForStarted(20000));
        QVERIFY(saver.waitForReadyRead(20000));
        QCOMPARE(saver.readAllStandardOutput(), QByteArray("ready\n"));
        QThread::usleep(QRandomGenerator::global()->bounded(windowUs));
        ::kill(pid_t(saver.processId()), SIGKILL);
        QVERIFY(saver.waitForFinished(20000));
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        const QByteArray after = fileBytes(path);
        QVERIFY2(after == fileA || after == fileB,
                 qPrintable(QString("round %1: a mixed or torn file:\n%2").arg(round).arg(QString::fromLatin1(after))));
        endedWithB += after == fileB;
        // A kill leaves at most the one copy it was writing; the next save
        // (the helper's first) removes it.
        const int hidden = int(hiddenFiles().size());
        QVERIFY2(hidden <= 1, qPrintable(hiddenFiles().join(", ")));
        leftBehind += hidden;
    }
    // Kills that always found the same save would prove little.
    QVERIFY2(endedWithB > 10 && endedWithB < 190,
             qPrintable(QString("%1 of 200 kills found the second save").arg(endedWithB)));
    qInfo("%d of 200 kills found the second save, %d left a hidden copy behind (window %u us)", endedWithB, leftBehind,
          windowUs);

    SaveOptions(sampleA(), path);
    QCOMPARE(hiddenFiles(), QStringList());
}

QTEST_APPLESS_MAIN(TestSaveInterrupted)
#include "tst_saveinterrupted.moc"

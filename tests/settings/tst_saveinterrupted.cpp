// A program killed while saving leaves a whole options file: every line of
// it is a whole key line holding the old or the new value.

#include "OptionsSamples.h"
#include "settings/UFile.h"
#include "SettingsTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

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
    const QList<QByteArray> linesA = fileBytes(dir.filePath("a.ini")).split('\n');
    const QList<QByteArray> linesB = fileBytes(dir.filePath("b.ini")).split('\n');
    QCOMPARE(linesA.size(), 15); // header, thirteen keys, and nothing after the last line end
    SaveOptions(sampleA(), path);

    int mixed = 0;
    for (int round = 0; round < 200; ++round) {
        QProcess saver;
        saver.start(QStringLiteral(LUMBO_SAVE_HELPER), {"loop", path});
        QVERIFY(saver.waitForStarted(20000));
        QVERIFY(saver.waitForReadyRead(20000));
        QCOMPARE(saver.readAllStandardOutput(), QByteArray("ready\n"));
        // Each save takes about a millisecond; land anywhere in a few of them.
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        ::kill(pid_t(saver.processId()), SIGKILL);
        QVERIFY(saver.waitForFinished(20000));
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

        const QList<QByteArray> lines = fileBytes(path).split('\n');
        QCOMPARE(lines.size(), linesA.size());
        int fromB = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i] == linesA[i] || lines[i] == linesB[i],
                     qPrintable(QString("round %1, line %2: %3").arg(round).arg(i).arg(QString::fromLatin1(lines[i]))));
            fromB += lines[i] != linesA[i];
        }
        mixed += fromB > 0 && fromB < 13;
    }
    // Kills between two saves prove little; most must land inside one.
    QVERIFY2(mixed >= 20, qPrintable(QString("only %1 of 200 kills landed inside a save").arg(mixed)));
    qInfo("%d of 200 kills landed inside a save; %d hidden copies left behind",
          mixed, int(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.")).size()));
}

QTEST_APPLESS_MAIN(TestSaveInterrupted)
#include "tst_saveinterrupted.moc"

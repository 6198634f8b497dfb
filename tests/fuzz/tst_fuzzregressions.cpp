// Replays the seed inputs of one fuzzer, LUMBO_FUZZ_TARGET, and every input
// that once made it fail through its check, LUMBO_FUZZ_CHECK, so that a
// mended fault stays mended.
//   corpus/<target>/       the hand-made seeds
//   regressions/<target>/  inputs that failed once

#include "FuzzChecks.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestFuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void TestFuzzRegressions::replay_data()
{
    QTest::addColumn<QString>("path");

    const QDir root(QStringLiteral(LUMBO_FUZZ_DATA));
    const QString name = QStringLiteral(LUMBO_FUZZ_TARGET);
    const QDir seeds(root.filePath(QStringLiteral("corpus/") + name));
    // Without seeds the check would pass on nothing at all.
    QVERIFY2(!seeds.entryList(QDir::Files).isEmpty(), qPrintable("no seeds in " + seeds.path()));
    for (const QString &folder : {QStringLiteral("corpus"), QStringLiteral("regressions")}) {
        const QDir dir(root.filePath(folder + '/' + name));
        for (const QString &file : dir.entryList(QDir::Files, QDir::Name))
            QTest::addRow("%s/%s/%s", qPrintable(folder), qPrintable(name), qPrintable(file)) << dir.filePath(file);
    }
}

void TestFuzzRegressions::replay()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QString failure = LUMBO_FUZZ_CHECK(file.readAll());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_APPLESS_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"

// Replays the fuzzers' seed inputs and every input that once made a fuzzer
// fail through the same checks, so that a mended fault stays mended.
//   corpus/<target>/       the hand-made seeds
//   regressions/<target>/  inputs that failed once

#include "FuzzChecks.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

using Check = QString (*)(QByteArrayView);

struct Target {
    const char *name;
    Check check;
};

const Target kTargets[] = {
    {"profilefile", checkProfileFile},
    {"strtoint", checkStrToInt},
    {"infotext", checkInfoText},
};

} // namespace

class TestFuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void TestFuzzRegressions::replay_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");

    const QDir root(QStringLiteral(LUMBO_FUZZ_DATA));
    for (int t = 0; t < int(std::size(kTargets)); ++t) {
        const QString name = QString::fromLatin1(kTargets[t].name);
        const QDir seeds(root.filePath(QStringLiteral("corpus/") + name));
        // Without seeds a target would pass on nothing at all.
        QVERIFY2(!seeds.entryList(QDir::Files).isEmpty(), qPrintable("no seeds in " + seeds.path()));
        for (const QString &folder : {QStringLiteral("corpus"), QStringLiteral("regressions")}) {
            const QDir dir(root.filePath(folder + '/' + name));
            for (const QString &file : dir.entryList(QDir::Files, QDir::Name))
                QTest::addRow("%s/%s/%s", qPrintable(folder), qPrintable(name), qPrintable(file))
                    << t << dir.filePath(file);
        }
    }
}

void TestFuzzRegressions::replay()
{
    QFETCH(int, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QString failure = kTargets[target].check(file.readAll());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_APPLESS_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"

// Loading options from whatever stands at the file's path: nothing hangs or
// crashes, a thing that is no regular file counts as a missing file, and a
// damaged file gives every valid value and defaults for the rest.

#include "settings/UFile.h"
#include "HostileFiles.h"
#include "SettingsTestSupport.h"

#include <QRandomGenerator>
#include <functional>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Puts damaged files, or things that are no regular files, at an options path and compares what
// LoadOptions makes of them with an expected record, as text with one line per key. A row of
// damagedContents pairs a maker of file contents with the "Key=value" fields that must survive;
// withFields lays these over defaultOptions, so a key the row does not name must hold its default.
// The record is then saved to a second file and must load back the same.
TOptions load(const QString &path)
{
    TOptions o;
    LoadOptions(path, kDefaultSound, o);
    return o;
}

// Sets the fields named in "Key=value" lines, as a file would.
TOptions withFields(TOptions o, const QStringList &fields)
{
    for (const QString &field : fields) {
        const QString key = field.section('=', 0, 0);
        // Takes everything after the first '=', so a value may hold further ones.
        const QString value = field.section('=', 1);
        if (key == "Stunden")
            o.Stunden = value.toInt();
        else if (key == "Minuten")
            o.Minuten = value.toInt();
        else if (key == "Sekunden")
            o.Sekunden = value.toInt();
        else if (key == "isNeustarten")
            o.isNeustarten = value == "1";
        else if (key == "SoundFile")
            o.SoundFile = value;
        else if (key == "ProgName")
            o.ProgName = value;
        else if (key == "Text")
            o.Text = value;
        else
            qFatal("no field %s in this test", qPrintable(key));
    }
    return o;
}

// Makes a file's contents when its row runs, so the rows of 100 MB are not
// all held at once.
using Contents = std::function<QByteArray()>;

} // namespace

// Lets QVariant carry the function, which the test table needs for a column of this type. It has
// to stand outside the unnamed namespace, as it specializes a Qt template.
Q_DECLARE_METATYPE(Contents)

class TestHostileFiles : public QObject {
    Q_OBJECT
private slots:
    void notARegularFile_data();
    void notARegularFile();
    void damagedContents_data();
    void damagedContents();
};

void TestHostileFiles::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to /dev/zero") << "dev-zero";
    QTest::newRow("link to a missing file") << "dangling";
    QTest::newRow("loop of links") << "loop";
}

// Returning at all is part of the test: a plain open of a FIFO waits for a writer, and /dev/zero
// never comes to an end.
void TestHostileFiles::notARegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    QVERIFY(makeHostileFile(path, kind));

    QCOMPARE(describe(load(path)), describe(defaultOptions()));
}

void TestHostileFiles::damagedContents_data()
{
    QTest::addColumn<Contents>("contents");
    QTest::addColumn<QStringList>("fields"); // the values read; all others are defaults

    // The lambda keeps only the pointer, which stays valid because the rows pass string literals.
    const auto fixture = [](const char *name) -> Contents {
        return [name] { return fileBytes(QStringLiteral(LUMBO_TEST_DATA "/") + name); };
    };
    QTest::newRow("NUL bytes") << fixture("options-nul.ini") << QStringList{"Stunden=7", "Sekunden=9", "Text=Tee"};
    QTest::newRow("binary junk between keys")
        << fixture("options-junk.ini") << QStringList{"Stunden=3", "isNeustarten=1", "ProgName=/usr/bin/true"};
    QTest::newRow("no section header") << fixture("options-noheader.ini") << QStringList{};
    QTest::newRow("repeated keys and sections") << fixture("options-repeated.ini") << QStringList{"Minuten=5"};
    // The five undefined bytes are expected as the control characters of the same number, 0x81 as
    // U+0081.
    QTest::newRow("bytes Windows-1252 leaves undefined")
        << fixture("options-cp1252.ini")
        << QStringList{QString::fromUtf8("Text=\u0081\u008D\u008F\u0090\u009D €ä"),
                       QString::fromUtf8("SoundFile=C:\\Klänge\\gong.wav")};
    // Text is cut to its 150 characters, and the key after the long line must still be found.
    QTest::newRow("10 MB line") << Contents([] {
        return "[Options]\r\nText=" + QByteArray(10 << 20, 'x') + "\r\nMinuten=5\r\n";
    }) << QStringList{"Text=" + QString(150, 'x'), "Minuten=5"};
    QTest::newRow("100 MB of short lines before the last key") << Contents([] {
        QByteArray lines;
        // The spare 64 bytes take the last short line and the Minuten line without another
        // allocation of 100 MB.
        lines.reserve((100 << 20) + 64);
        lines += "[Options]\r\n";
        while (lines.size() < (100 << 20))
            lines += "x=1\r\n";
        return lines + "Minuten=5\r\n";
    }) << QStringList{"Minuten=5"};
    QTest::newRow("100 MB of random bytes") << Contents([] {
        QByteArray random(100 << 20, Qt::Uninitialized);
        // The fixed seed gives the same bytes in each run, so a failure can be repeated. The size
        // is a multiple of four, so the whole buffer is filled.
        QRandomGenerator(1252).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        return "[Options]\r\nSekunden=45\r\n" + random;
    }) << QStringList{"Sekunden=45"};
}

void TestHostileFiles::damagedContents()
{
    QFETCH(Contents, contents);
    QFETCH(QStringList, fields);
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    const QByteArray bytes = contents();
    // fileBytes gives an empty array for a file it cannot open. Without this check a missing
    // fixture would pass in the row that expects nothing but defaults.
    QVERIFY(!bytes.isEmpty());
    QVERIFY(putFile(path, bytes));

    const TOptions loaded = load(path);
    QCOMPARE(describe(loaded), describe(withFields(defaultOptions(), fields)));

    // Whatever was loaded can be saved and comes back unchanged.
    const QString copy = dir.filePath("saved.ini");
    SaveOptions(loaded, copy);
    QCOMPARE(describe(load(copy)), describe(loaded));
}

QTEST_APPLESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"

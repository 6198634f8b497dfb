// LoadOptions and SaveOptions: every key, its default, encodings
// and capacities.

#include "settings/UFile.h"
#include "OptionsSamples.h"
#include "SettingsTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks LoadOptions and SaveOptions against files whose exact bytes the tests write or read
// themselves. Most tests put a small file into a temporary folder, load it and compare the record
// with defaultOptions plus the expected changes; the save tests compare the file's bytes, or load
// it again. Records are compared through describe, so a failure shows the key. The last two tests
// guard what the others and the user rely on: the sample records and the README's table of keys.
TOptions load(const QString &path)
{
    TOptions o;
    LoadOptions(path, kDefaultSound, o);
    return o;
}

// Finds the field by its key in the file, so one table can drive integers and flags alike; a flag
// comes back as 0 or 1.
qint64 integerField(const TOptions &o, const QString &key)
{
    if (key == "Stunden")
        return o.Stunden;
    if (key == "Minuten")
        return o.Minuten;
    if (key == "Sekunden")
        return o.Sekunden;
    if (key == "isSound")
        return o.isSound;
    if (key == "isNeustarten")
        return o.isNeustarten;
    if (key == "isHerunterfahren")
        return o.isHerunterfahren;
    if (key == "isProgStarten")
        return o.isProgStarten;
    if (key == "isTextAusgeben")
        return o.isTextAusgeben;
    // Lies below the range of a 32-bit integer, so a misspelt key cannot match a value some field
    // might really hold.
    return -99999999999;
}

// The counterpart of integerField for the five text keys, used by textCapacities.
QString textField(const TOptions &o, const QString &key)
{
    if (key == "Name")
        return o.Name.toQString();
    if (key == "SoundFile")
        return o.SoundFile.toQString();
    if (key == "ProgName")
        return o.ProgName.toQString();
    if (key == "ProgParameter")
        return o.ProgParameter.toQString();
    if (key == "Text")
        return o.Text.toQString();
    return QStringLiteral("no such key");
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void defaultsWithoutFile();
    void onlyMinuten();
    void integerAndFlagKeys_data();
    void integerAndFlagKeys();
    void textCapacities_data();
    void textCapacities();
    void presentButEmptySoundFile();
    void saveWritesEveryKeyInOrder();
    void saveAndLoadRoundTrip_data();
    void saveAndLoadRoundTrip();
    void saveKeepsHandEditedLines();
    void samplesDifferInEveryKey();
    void readmeDescribesEveryKey();
};

void TestOptions::defaultsWithoutFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    QCOMPARE(describe(load(path)), describe(defaultOptions()));
    // Loading must not create the file it failed to find.
    QVERIFY(!QFile::exists(path));
}

void TestOptions::onlyMinuten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    QVERIFY(putFile(path, "[Options]\r\nMinuten=5\r\n"));
    TOptions expected = defaultOptions();
    expected.Minuten = 5;
    QCOMPARE(describe(load(path)), describe(expected));
}

// A value that is no number leaves the key at its default, so the rows use keys whose default
// tells a refusal from a wrong reading: 20 for Minuten, where "5x" must not become 5.
void TestOptions::integerAndFlagKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("Minuten abc") << "Minuten" << QByteArray("abc") << qint64(20);
    QTest::newRow("Minuten 5x") << "Minuten" << QByteArray("5x") << qint64(20);
    QTest::newRow("Minuten empty") << "Minuten" << QByteArray("") << qint64(20);
    QTest::newRow("Minuten 1 5") << "Minuten" << QByteArray("1 5") << qint64(20);
    // Blanks and tabs around the value are dropped, while a blank between digits, as in the row
    // above, spoils it.
    QTest::newRow("Minuten blanks around") << "Minuten" << QByteArray(" \t5 ") << qint64(5);
    QTest::newRow("Stunden 0x1A") << "Stunden" << QByteArray("0x1A") << qint64(26);
    QTest::newRow("Stunden 0X1a") << "Stunden" << QByteArray("0X1a") << qint64(26);
    QTest::newRow("Stunden $1A") << "Stunden" << QByteArray("$1A") << qint64(26);
    QTest::newRow("Stunden x1A") << "Stunden" << QByteArray("x1A") << qint64(26);
    QTest::newRow("Stunden two spaces 26") << "Stunden" << QByteArray("  26") << qint64(26);
    QTest::newRow("Stunden -0x1A") << "Stunden" << QByteArray("-0x1A") << qint64(-26);
    QTest::newRow("Stunden +7") << "Stunden" << QByteArray("+7") << qint64(7);
    // Stored as written: 150 hours are not brought into a clock's range.
    QTest::newRow("Stunden 150 kept") << "Stunden" << QByteArray("150") << qint64(150);
    QTest::newRow("Sekunden max") << "Sekunden" << QByteArray("2147483647") << qint64(2147483647);
    QTest::newRow("Sekunden min") << "Sekunden" << QByteArray("-2147483648") << qint64(-2147483648LL);
    // One more than 32 bits with a sign can hold, so Sekunden stays at its default 0 and does not
    // wrap to the lowest value.
    QTest::newRow("Sekunden max+1") << "Sekunden" << QByteArray("2147483648") << qint64(0);
    // Hexadecimal digits fill the 32 bits directly, so the highest bit makes the value negative.
    QTest::newRow("Sekunden $FFFFFFFF") << "Sekunden" << QByteArray("$FFFFFFFF") << qint64(-1);
    // Nine significant digits are refused, which leaves the default 0. The next row also has nine,
    // but its leading zeros do not count.
    QTest::newRow("Sekunden $100000000") << "Sekunden" << QByteArray("$100000000") << qint64(0);
    QTest::newRow("Sekunden $000000001") << "Sekunden" << QByteArray("$000000001") << qint64(1);
    QTest::newRow("isSound 0") << "isSound" << QByteArray("0") << qint64(0);
    QTest::newRow("isSound 1") << "isSound" << QByteArray("1") << qint64(1);
    // A number other than 0 sets a flag, negative ones included.
    QTest::newRow("isSound 2") << "isSound" << QByteArray("2") << qint64(1);
    QTest::newRow("isSound -1") << "isSound" << QByteArray("-1") << qint64(1);
    QTest::newRow("isSound $FF") << "isSound" << QByteArray("$FF") << qint64(1);
    // Words are no numbers, so the flag keeps its default. That is 1 for isSound and 0 for
    // isNeustarten, which is why the same words give opposite results in the rows further down.
    QTest::newRow("isSound true") << "isSound" << QByteArray("true") << qint64(1);
    QTest::newRow("isSound yes") << "isSound" << QByteArray("yes") << qint64(1);
    QTest::newRow("isNeustarten true") << "isNeustarten" << QByteArray("true") << qint64(0);
    QTest::newRow("isNeustarten yes") << "isNeustarten" << QByteArray("yes") << qint64(0);
    QTest::newRow("isNeustarten 1") << "isNeustarten" << QByteArray("1") << qint64(1);
    QTest::newRow("isHerunterfahren 3") << "isHerunterfahren" << QByteArray("3") << qint64(1);
    QTest::newRow("isProgStarten 0x0") << "isProgStarten" << QByteArray("0x0") << qint64(0);
    QTest::newRow("isTextAusgeben 1") << "isTextAusgeben" << QByteArray("1") << qint64(1);
}

void TestOptions::integerAndFlagKeys()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    QVERIFY(putFile(path, "[Options]\r\n" + key.toLatin1() + "=" + value + "\r\n"));

    const TOptions loaded = load(path);
    QCOMPARE(integerField(loaded, key), expected);
    // The other keys keep their defaults.
    TOptions others = loaded;
    const TOptions base = defaultOptions();
    others.Stunden = base.Stunden, others.Minuten = base.Minuten, others.Sekunden = base.Sekunden;
    others.isSound = base.isSound, others.isNeustarten = base.isNeustarten;
    others.isHerunterfahren = base.isHerunterfahren, others.isProgStarten = base.isProgStarten;
    others.isTextAusgeben = base.isTextAusgeben;
    QCOMPARE(describe(others), describe(base));
}

// Each key is tried at its capacity and one character above it, Name and Text also at twice
// theirs. Both encodings get the same lengths, so a limit that counted bytes would fail the UTF-8
// rows.
void TestOptions::textCapacities_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<bool>("utf8"); // characters beyond Windows-1252, stored as UTF-8
    for (const bool utf8 : {false, true}) {
        const char *encoding = utf8 ? "UTF-8" : "Windows-1252";
        for (const char *key : {"Name", "Text"}) {
            for (const int length : {150, 151, 300})
                QTest::addRow("%s %d %s", key, length, encoding) << QString(key) << length << 150 << utf8;
        }
        for (const char *key : {"SoundFile", "ProgName", "ProgParameter"}) {
            for (const int length : {255, 256})
                QTest::addRow("%s %d %s", key, length, encoding) << QString(key) << length << 255 << utf8;
        }
    }
}

// Capacities count characters, whatever their encoding: an umlaut is one,
// and so is a character beyond the 16-bit range.
void TestOptions::textCapacities()
{
    QFETCH(QString, key);
    QFETCH(int, length);
    QFETCH(int, capacity);
    QFETCH(bool, utf8);
    // The second list holds characters with the same byte in Latin-1 and Windows-1252, so toLatin1
    // below yields proper Windows-1252. The first mixes characters of one, two and four UTF-8
    // bytes; the cup takes two UTF-16 units as well.
    const QList<QString> characters = utf8
        ? QList<QString>{QString::fromUtf8("ę"), "b", QString::fromUtf8("🍵"), QString::fromUtf8("ż")}
        : QList<QString>{QString::fromUtf8("ä"), "b", "c", QString::fromUtf8("·")};
    QString text, cut;
    // Builds the expected cut by counting list entries, not QString units. With capacity 150 the
    // UTF-8 text holds 37 cups, so cut is 187 units long and text.left(150) would be wrong.
    for (int i = 0; i < length; ++i) {
        text += characters[i % characters.size()];
        if (i < capacity)
            cut = text;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    const QByteArray value = utf8 ? text.toUtf8() : text.toLatin1();
    QVERIFY(putFile(path, "[Options]\r\n" + key.toLatin1() + "=" + value + "\r\n"));

    const TOptions loaded = load(path);
    QCOMPARE(textField(loaded, key), cut);
    // A save and a load keep every character.
    SaveOptions(loaded, path);
    // The first load has already cut the text, so this one shows that the save neither shortens it
    // further nor spoils its encoding.
    QCOMPARE(textField(load(path), key), cut);
}

// A key that is present but empty means an empty text; the default is only for a key that is
// absent. A value of blanks alone counts as empty too. QCOMPARE takes a null and an empty QString
// as equal.
void TestOptions::presentButEmptySoundFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    QVERIFY(putFile(path, "[Options]\r\nSoundFile=\r\nText=  \r\n"));
    const TOptions loaded = load(path);
    QCOMPARE(loaded.SoundFile.toQString(), QString());
    QCOMPARE(loaded.Text.toQString(), QString());
}

// Fixes the form of a newly made file: CRLF line ends, flags as 0 or 1, and a line even for an
// empty text. All characters here exist in Windows-1252, so the umlauts must be written as single
// bytes, E4 and FC.
void TestOptions::saveWritesEveryKeyInOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    TOptions o = defaultOptions();
    o.Stunden = 1;
    o.Sekunden = -5;
    o.SoundFile = QString::fromUtf8("/home/anna/Klänge/gong.wav");
    o.isHerunterfahren = true;
    o.isTextAusgeben = true;
    o.Text = QString::fromUtf8("Zeit für Tee!");

    SaveOptions(o, path);

    QCOMPARE(fileBytes(path),
             QByteArray("[Options]\r\n"
                        "Name=qd7 - Timer\r\n"
                        "Stunden=1\r\n"
                        "Minuten=20\r\n"
                        "Sekunden=-5\r\n"
                        "isSound=1\r\n"
                        "SoundFile=/home/anna/Kl\xE4nge/gong.wav\r\n"
                        "isNeustarten=0\r\n"
                        "isHerunterfahren=1\r\n"
                        "isProgStarten=0\r\n"
                        "ProgName=\r\n"
                        "ProgParameter=\r\n"
                        "isTextAusgeben=1\r\n"
                        "Text=Zeit f\xFCr Tee!\r\n"));
    // The bytes alone would not show that the loader reads the umlauts back from this encoding.
    QCOMPARE(describe(load(path)), describe(o));
}

void TestOptions::saveAndLoadRoundTrip_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("extremes, flags set, texts at capacity") << 0;
    QTest::newRow("negative, flags clear, empty texts") << 1;
}

// Saves a record to a path where no file stands yet and expects the same record back, once with
// large values and once with values that could be mistaken for missing ones.
void TestOptions::saveAndLoadRoundTrip()
{
    QFETCH(int, variant);
    TOptions o;
    if (variant == 0) {
        o.Name = QString(150, 'n');
        o.Stunden = 2147483647;
        // 2147483648 does not fit an int, so the lowest value is written as a subtraction.
        o.Minuten = -2147483647 - 1;
        o.Sekunden = 99;
        o.isSound = o.isNeustarten = o.isHerunterfahren = o.isProgStarten = o.isTextAusgeben = true;
        // 254 umlauts and one letter make 255, the capacity. The umlauts would take two bytes each
        // in UTF-8, so a limit in bytes would show.
        o.SoundFile = QString(254, QChar(0xE4)) + "s";
        o.ProgName = "C:\\Programme\\" + QString(243, 'p');
        // Quotes, a semicolon and brackets inside a value must not be taken for quoting, a comment
        // or a section. The 18 characters in front and 237 after them make 255.
        o.ProgParameter = "--text=\"a b\" ; [x]" + QString(237, 'q');
        // The euro sign lies outside Latin-1 but inside Windows-1252. With the blank and 148
        // letters the text has 150 characters.
        o.Text = QString::fromUtf8("€ ") + QString(148, 't');
    } else {
        // The flags and texts stay as a fresh TOptions has them. The empty SoundFile is the
        // telling one: it must come back empty, not as the default sound handed to LoadOptions.
        o.Stunden = -1;
        o.Minuten = -20;
        o.Sekunden = -5;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    SaveOptions(o, path);
    QCOMPARE(describe(load(path)), describe(o));
}

// A save into an existing file changes values in place and leaves comments, blank lines, foreign
// sections, the spelling of keys and the LF line ends alone.
void TestOptions::saveKeepsHandEditedLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    // Minuten also stands in [Fenster], before the right section, so a search that ignored
    // sections would read 10 instead of 5. Section and key names are spelt in other cases than the
    // program's own to show that case does not count.
    QVERIFY(putFile(path,
                    "; Einstellungen von Hand\n"
                    "[Fenster]\n"
                    "Minuten=10\n"
                    "\n"
                    "[options]\n"
                    "name = Mein Timer\n"
                    "MINUTEN=5\n"
                    "; Ton\n"
                    "issound=0\n"
                    "\n"
                    "[Zuletzt]\n"
                    "Datei=x\n"));

    TOptions o = load(path);
    TOptions expected = defaultOptions();
    expected.Name = QStringLiteral("Mein Timer");
    expected.Minuten = 5;
    expected.isSound = false;
    QCOMPARE(describe(o), describe(expected));

    o.Name = QStringLiteral("qd7 - Timer"); // as the main window fills it
    o.SoundFile = QStringLiteral("gong.wav");
    SaveOptions(o, path);

    // In "name =" the text up to the equals sign stays and only what follows is replaced,
    // including the blank. Keys the section lacked go in behind its last entry, in the usual key
    // order and ahead of the blank line that parts it from [Zuletzt].
    QCOMPARE(fileBytes(path),
             QByteArray("; Einstellungen von Hand\n"
                        "[Fenster]\n"
                        "Minuten=10\n"
                        "\n"
                        "[options]\n"
                        "name =qd7 - Timer\n"
                        "MINUTEN=5\n"
                        "; Ton\n"
                        "issound=0\n"
                        "Stunden=0\n"
                        "Sekunden=0\n"
                        "SoundFile=gong.wav\n"
                        "isNeustarten=0\n"
                        "isHerunterfahren=0\n"
                        "isProgStarten=0\n"
                        "ProgName=\n"
                        "ProgParameter=\n"
                        "isTextAusgeben=0\n"
                        "Text=Der Timer ist abgelaufen!\n"
                        "\n"
                        "[Zuletzt]\n"
                        "Datei=x\n"));
}

// The save tests tell a whole file from a torn or mixed one, and a loaded key
// from a missed one, only in the keys where sampleA and sampleB differ.
void TestOptions::samplesDifferInEveryKey()
{
    // keysAlike pairs the entries by position and compares their values as text, so it relies on
    // keyValues listing the keys in the same order for both records.
    const QStringList alike = keysAlike(sampleA(), sampleB());
    QVERIFY2(alike.isEmpty(),
             qPrintable("sampleA and sampleB hold the same " + alike.join(", ")
                        + ": give each key a value of its own in sampleB() (OptionsSamples.h)"));
}

// The README's table of the keys is what a user editing the file reads: a key
// the program reads or writes has its row there, and a row names no key the
// program does not know.
void TestOptions::readmeDescribesEveryKey()
{
    QFile readme(QStringLiteral(LUMBO_README));
    QVERIFY2(readme.open(QIODevice::ReadOnly), "harness: README.md not found");
    const QString text = QString::fromUtf8(readme.readAll());
    // The line breaks on both sides make sure the whole heading line matches, not a mention of it
    // in running text.
    const qsizetype table = text.indexOf("\n### The keys\n");
    QVERIFY2(table >= 0, "README.md has no section \"The keys\"");
    QStringList described;
    // The text starts with the line break before the heading, so the first two pieces are an empty
    // string and the heading itself. Were they not skipped, the heading's own '#' would end the
    // loop at once.
    for (const QString &line : text.mid(table).split('\n').mid(2)) {
        if (line.startsWith("#"))
            break;
        // Passes over prose, the table's header and its dashes: a row for a key starts with a name
        // in backquotes.
        if (!line.startsWith("| `"))
            continue;
        // The line begins with a bar, so field 0 is empty and field 1 is the first column. Names
        // quoted in the description columns are thus not counted.
        const QString firstColumn = line.section('|', 1, 1);
        static const QRegularExpression name("`([A-Za-z]+)`");
        // One row may describe several keys, so each quoted name in the cell is taken.
        for (const QRegularExpressionMatch &match : name.globalMatch(firstColumn))
            described << match.captured(1);
    }
    QStringList keys;
    for (const auto &[key, value] : keyValues(TOptions()))
        keys << key;
    // Comparing lists rather than sets also catches a key described twice.
    QCOMPARE(described, keys); // in the order a save writes them
}

QTEST_APPLESS_MAIN(TestOptions)
#include "tst_options.moc"

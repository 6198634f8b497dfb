// The profile-file layer: how single keys are found and written in file
// contents, and what a write does to the file on disk.

#include "core/Exceptions.h"
#include "settings/IniFile.h"
#include "settings/ProfileFile.h"
#include "core/Windows1252.h"
#include "SettingsTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A literal that holds NUL bytes, whole.
template <size_t N>
QByteArray withNul(const char (&literal)[N])
{
    // N counts the terminator the compiler adds, so N - 1 is the text alone. Without an explicit
    // length QByteArray would stop at the first NUL: "ab\0\r\nc" has N = 7 and gives 6 bytes here,
    // but would give 2 from the pointer alone.
    return QByteArray(literal, N - 1);
}

} // namespace

// Each slot whose name ends in _data fills the table for the slot it is named after, which Qt Test
// then runs once per row. The tests up to readBackWhatWasWritten work on byte arrays in memory;
// those from readsAcrossPieces on go through IniFile and a real file in a temporary folder of
// their own, so no test depends on another.
class TestProfileFile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void readBackWhatWasWritten_data();
    void readBackWhatWasWritten();
    void readsAcrossPieces_data();
    void readsAcrossPieces();
    void newFileGetsCrLfAndNoLeftovers();
    void writesThroughSymbolicLinks();
    void keepsPermissionBitsAndOwner_data();
    void keepsPermissionBitsAndOwner();
    void textEncoding_data();
    void textEncoding();
};

void TestProfileFile::read_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    // Tells a missing key from one that is there with an empty value; the value column is not
    // looked at when this is false.
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("value");

    // The longest value a read returns. Rows below use it at the limit, beyond it, and inside
    // quotes.
    const QByteArray text2047(2047, 'x');
    QTest::newRow("plain") << QByteArray("[Options]\r\nMinuten=5\r\n") << QByteArray("Options") << QByteArray("Minuten")
                           << true << QByteArray("5");
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ Options\t]\r\n\t Minuten \t=\t 5 x \t\r\n") << QByteArray("Options") << QByteArray("Minuten")
        << true << QByteArray("5 x");
    QTest::newRow("letter case of names") << QByteArray("[oPTIONS]\r\nMINUTEN=5") << QByteArray("Options")
                                          << QByteArray("Minuten") << true << QByteArray("5");
    // C4/E4 and DC/FC are upper and lower case pairs in Windows-1252, so folding ASCII letters
    // alone would miss them. The literals are split after FC and DC because a hex escape takes in
    // every hex digit that follows, and b, e, B and E are such digits.
    QTest::newRow("letter case of umlauts") << QByteArray("[\xC4nderung]\r\n\xFC"
                                                          "ber=1\r\n")
                                            << QByteArray("\xE4nderung")
                                            << QByteArray("\xDC"
                                                          "BER")
                                            << true << QByteArray("1");
    QTest::newRow("first of repeated keys")
        << QByteArray("[Options]\r\nMinuten=1\r\nminuten=2\r\n") << QByteArray("Options") << QByteArray("Minuten")
        << true << QByteArray("1");
    // The first section of a name is the only one searched. Minuten stands in the second
    // [Options], so it counts as missing.
    QTest::newRow("first of repeated sections")
        << QByteArray("[Options]\r\nA=1\r\n[B]\r\n[Options]\r\nMinuten=2\r\n") << QByteArray("Options")
        << QByteArray("Minuten") << false << QByteArray();
    // A lone CR ends a line too. Otherwise A would have the value "1", CR and "Minuten=5" in one,
    // and Minuten would not be found.
    QTest::newRow("LF and lone CR line ends") << QByteArray("[Options]\nA=1\rMinuten=5\r\n") << QByteArray("Options")
                                              << QByteArray("Minuten") << true << QByteArray("5");
    QTest::newRow("other section") << QByteArray("[Options]\r\nA=1\r\n[B]\r\nMinuten=5\r\n") << QByteArray("Options")
                                   << QByteArray("Minuten") << false << QByteArray();
    QTest::newRow("before any section") << QByteArray("Minuten=5\r\n[Options]\r\n") << QByteArray("Options")
                                        << QByteArray("Minuten") << false << QByteArray();
    QTest::newRow("comment") << QByteArray("[Options]\r\n;Minuten=5\r\n") << QByteArray("Options")
                             << QByteArray("Minuten") << false << QByteArray();
    // A name alone is no key; compare the next row, where the equals sign makes it a key with an
    // empty value.
    QTest::newRow("line without equals sign") << QByteArray("[Options]\r\nMinuten\r\n") << QByteArray("Options")
                                              << QByteArray("Minuten") << false << QByteArray();
    QTest::newRow("present but empty") << QByteArray("[Options]\r\nMinuten=\r\n") << QByteArray("Options")
                                       << QByteArray("Minuten") << true << QByteArray("");
    // Only the first equals sign splits the line.
    QTest::newRow("equals sign in value") << QByteArray("[Options]\r\nText=a=b\r\n") << QByteArray("Options")
                                          << QByteArray("Text") << true << QByteArray("a=b");
    // The blanks outside the quotes go first, then the quotes, and nothing is trimmed after that,
    // so the blanks inside survive.
    QTest::newRow("double quotes removed") << QByteArray("[Options]\r\nText= \" a b \" \r\n") << QByteArray("Options")
                                           << QByteArray("Text") << true << QByteArray(" a b ");
    QTest::newRow("single quotes removed") << QByteArray("[Options]\r\nText='a b'\r\n") << QByteArray("Options")
                                           << QByteArray("Text") << true << QByteArray("a b");
    QTest::newRow("only one pair removed") << QByteArray("[Options]\r\nText=\"\"a\"\"\r\n") << QByteArray("Options")
                                           << QByteArray("Text") << true << QByteArray("\"a\"");
    QTest::newRow("two quotes are an empty value") << QByteArray("[Options]\r\nText=''\r\n") << QByteArray("Options")
                                                   << QByteArray("Text") << true << QByteArray("");
    // A pair takes two characters; one quote must not serve as both the opening and the closing
    // one.
    QTest::newRow("a lone quote stays") << QByteArray("[Options]\r\nText=\"\r\n") << QByteArray("Options")
                                        << QByteArray("Text") << true << QByteArray("\"");
    QTest::newRow("quotes that differ stay") << QByteArray("[Options]\r\nText=\"a'\r\n") << QByteArray("Options")
                                             << QByteArray("Text") << true << QByteArray("\"a'");
    QTest::newRow("quote inside stays") << QByteArray("[Options]\r\nText=a \"b\"\r\n") << QByteArray("Options")
                                        << QByteArray("Text") << true << QByteArray("a \"b\"");
    QTest::newRow("UTF-8 value") << QByteArray("[Options]\r\nText=Dźwięki\r\n") << QByteArray("Options")
                                 << QByteArray("Text") << true << QByteArray("Dźwięki");
    // The cut at NUL comes before trimming: "ab " is left of the NUL and its blank then goes.
    // Trimming first would leave that blank in the value.
    QTest::newRow("cut at NUL") << withNul("[Options]\r\nText=ab \0cd\r\n") << QByteArray("Options")
                                << QByteArray("Text") << true << QByteArray("ab");
    QTest::newRow("2047 characters") << "[Options]\r\nText=" + text2047 + "\r\n"
                                     << QByteArray("Options") << QByteArray("Text") << true << text2047;
    QTest::newRow("3000 characters") << "[Options]\r\nText=" + QByteArray(3000, 'x') + "\r\n"
                                     << QByteArray("Options") << QByteArray("Text") << true << text2047;
    // The limit counts characters, not bytes. U+0142 takes two bytes in UTF-8, so the 6000 bytes
    // stored come back as 2047 characters in 4094 bytes; a cut after 2047 bytes would also split a
    // character.
    QTest::newRow("3000 UTF-8 characters")
        << "[Options]\r\nText=" + QString(3000, QChar(0x142)).toUtf8() + "\r\n"
        << QByteArray("Options") << QByteArray("Text") << true << QString(2047, QChar(0x142)).toUtf8();
    // The quotes come off before the limit applies. Cutting the 2049 characters first would lose
    // the closing quote and leave the opening one in the value.
    QTest::newRow("quoted 2049 characters") << "[Options]\r\nText='" + text2047 + "'\r\n"
                                            << QByteArray("Options") << QByteArray("Text") << true << text2047;
    {
        // More names before the section than any index would note.
        QByteArray many;
        for (int i = 0; i < 5000; ++i)
            many += "[S" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n";
        QTest::newRow("after 5000 sections")
            << many + "[Options]\nMinuten=5\n"
            << QByteArray("Options") << QByteArray("Minuten") << true << QByteArray("5");
        QByteArray keys = "[Options]\n";
        for (int i = 0; i < 5000; ++i)
            keys += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
        // The late k1 repeats a key near the start, so the lookup of Minuten passes both many keys
        // and a duplicate on either side of it.
        QTest::newRow("after 5000 keys") << keys + "Minuten=5\nk1=x\n"
                                         << QByteArray("Options") << QByteArray("Minuten") << true << QByteArray("5");
        // Numbering starts at 0, so k4999 is the last of the 5000.
        QTest::newRow("5000th key") << keys << QByteArray("Options") << QByteArray("k4999") << true
                                    << QByteArray("4999");
        QTest::newRow("missing after 5000 keys")
            << keys << QByteArray("Options") << QByteArray("Minuten") << false << QByteArray();
    }
    // 10 << 20 is 10,485,760 bytes. The long line has no equals sign and so is no key, but it must
    // be passed over to reach Minuten, whose own line has no line end.
    QTest::newRow("key after a 10 MB line")
        << "[Options]\r\n" + QByteArray(10 << 20, 'x') + "\r\nMinuten=5" << QByteArray("Options")
        << QByteArray("Minuten") << true << QByteArray("5");
}

void TestProfileFile::read()
{
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(bool, found);
    QFETCH(QByteArray, value);

    // The names in the table are Windows-1252 bytes while the document is asked with decoded text.
    // The expected value goes through decodeProfileText, so UTF-8 and Windows-1252 rows are both
    // compared as text.
    ProfileDocument document = ProfileDocument::fromFileBytes(contents);
    const auto read = document.value(fromWindows1252(section), fromWindows1252(key));
    QCOMPARE(read.has_value(), found);
    // Reading an empty optional is undefined, so the value is compared only for a key that should
    // exist; the check above has already returned if it does not.
    if (found)
        QCOMPARE(*read, decodeProfileText(value));
}

void TestProfileFile::write_data()
{
    // There is no section column, as write() puts every value into "Options".
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("new file") << QByteArray() << QByteArray("Minuten") << QByteArray("7")
                              << QByteArray("[Options]\r\nMinuten=7\r\n");
    // Minuten also stands in [Fenster] and keeps its 1 there; only the one in [Options] changes.
    QTest::newRow("replaced in place, every other line kept")
        << QByteArray("; Kommentar\r\n[Fenster]\r\nMinuten=1\r\n\r\n[Options]\r\nName=alt\r\nMinuten=5\r\nText=x\r\n; "
                      "Ende\r\n\r\n[Andere]\r\nA=1\r\n")
        << QByteArray("Minuten") << QByteArray("7")
        << QByteArray("; Kommentar\r\n[Fenster]\r\nMinuten=1\r\n\r\n[Options]\r\nName=alt\r\nMinuten=7\r\nText=x\r\n; "
                      "Ende\r\n\r\n[Andere]\r\nA=1\r\n");
    // The spelling already in the file stays; the names passed in serve only to find the line.
    QTest::newRow("names in other letter case") << QByteArray("[OPTIONS]\r\nminuten=5\r\n") << QByteArray("Minuten")
                                                << QByteArray("7") << QByteArray("[OPTIONS]\r\nminuten=7\r\n");
    // Everything after the equals sign is replaced, blanks included: " 5  " becomes "7", while the
    // indent and the blank before the sign stay.
    QTest::newRow("text up to the equals sign kept")
        << QByteArray("[Options]\r\n  Minuten = 5  \r\n") << QByteArray("Minuten") << QByteArray("7")
        << QByteArray("[Options]\r\n  Minuten =7\r\n");
    // The new line goes behind Name=a and not directly before [B], so that the comment and the
    // empty line leading up to [B] stay with it.
    QTest::newRow("missing key after the section's last key")
        << QByteArray("[Options]\r\nName=a\r\n; zu B\r\n\r\n[B]\r\nx=1\r\n") << QByteArray("Minuten") << QByteArray("7")
        << QByteArray("[Options]\r\nName=a\r\nMinuten=7\r\n; zu B\r\n\r\n[B]\r\nx=1\r\n");
    // The commented-out Minuten is not a key to replace. With no key to follow, the new line goes
    // right behind the header.
    QTest::newRow("missing key in a section without keys")
        << QByteArray("[Options]\r\n;Minuten=1\r\n[B]\r\n") << QByteArray("Minuten") << QByteArray("7")
        << QByteArray("[Options]\r\nMinuten=7\r\n;Minuten=1\r\n[B]\r\n");
    // The last line gets its line end first; without it the result would be "Name=aMinuten=7", a
    // single key.
    QTest::newRow("missing key, last line without line end")
        << QByteArray("[Options]\r\nName=a") << QByteArray("Minuten") << QByteArray("7")
        << QByteArray("[Options]\r\nName=a\r\nMinuten=7\r\n");
    // Neither the Minuten before any header nor the one in [B] belongs to [Options], so both stay
    // and a new section is added.
    QTest::newRow("missing section at the end")
        << QByteArray("Minuten=1\r\n[B]\r\nMinuten=2") << QByteArray("Minuten") << QByteArray("7")
        << QByteArray("Minuten=1\r\n[B]\r\nMinuten=2\r\n[Options]\r\nMinuten=7\r\n");
    QTest::newRow("LF file gets LF lines") << QByteArray("[Options]\nName=a\n") << QByteArray("Minuten")
                                           << QByteArray("7") << QByteArray("[Options]\nName=a\nMinuten=7\n");
    // The replaced line keeps its own LF, although the line before it ends in CR LF.
    QTest::newRow("mixed line ends kept line by line")
        << QByteArray("[Options]\nName=a\r\nMinuten=5\n[B]\rx=1\r") << QByteArray("Minuten") << QByteArray("7")
        << QByteArray("[Options]\nName=a\r\nMinuten=7\n[B]\rx=1\r");
    QTest::newRow("first of repeated keys")
        << QByteArray("[Options]\r\nMinuten=1\r\nMinuten=2\r\n") << QByteArray("Minuten") << QByteArray("7")
        << QByteArray("[Options]\r\nMinuten=7\r\nMinuten=2\r\n");
    // A read looks only in the first [Options], so the key must be added there. Changing the
    // Minuten in the second one would leave the written value unreadable.
    QTest::newRow("first of repeated sections")
        << QByteArray("[Options]\r\nName=a\r\n[B]\r\n[Options]\r\nMinuten=2\r\n") << QByteArray("Minuten")
        << QByteArray("7") << QByteArray("[Options]\r\nName=a\r\nMinuten=7\r\n[B]\r\n[Options]\r\nMinuten=2\r\n");
    QTest::newRow("empty value") << QByteArray("[Options]\r\nProgName=x\r\n") << QByteArray("ProgName") << QByteArray()
                                 << QByteArray("[Options]\r\nProgName=\r\n");
    // CR and LF each become one blank, so the CR LF after "a" gives two. Kept as they are, they
    // would make isNeustarten a key of its own.
    QTest::newRow("line breaks in a value add no lines")
        << QByteArray("[Options]\r\n") << QByteArray("Text") << QByteArray("a\r\nisNeustarten=1\nb\rc")
        << QByteArray("[Options]\r\nText=a  isNeustarten=1 b c\r\n");
    // A read trims blanks around the value, then takes one pair of quotes off, so the added pair
    // is what brings the blanks back.
    QTest::newRow("blanks around a value kept inside quotes")
        << QByteArray("[Options]\r\n") << QByteArray("Text") << QByteArray(" Tee ")
        << QByteArray("[Options]\r\nText=\" Tee \"\r\n");
    // A read would strip the value's own quotes. With another pair around them it strips that pair
    // instead.
    QTest::newRow("quoted value kept inside quotes")
        << QByteArray("[Options]\r\n") << QByteArray("Text") << QByteArray("'Tee'")
        << QByteArray("[Options]\r\nText=\"'Tee'\"\r\n");
    // A read strips only a matching pair, so a single quote comes back without help.
    QTest::newRow("lone quote needs no quotes") << QByteArray("[Options]\r\n") << QByteArray("Text")
                                                << QByteArray("\"Tee") << QByteArray("[Options]\r\nText=\"Tee\r\n");
    // What follows the NUL is dropped rather than turned into blanks, in line with a read, which
    // stops at NUL as well.
    QTest::newRow("value cut at NUL") << QByteArray("[Options]\r\n") << QByteArray("Text") << withNul("ab\0\r\nc")
                                      << QByteArray("[Options]\r\nText=ab\r\n");
}

void TestProfileFile::write()
{
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);

    // The whole contents are compared, so a change to any other line fails the row too.
    QCOMPARE(withProfileValue(contents, "Options", key, value), expected);
}

// Whatever the file held, a key written reads back as written (blanks and
// quotes around it included),
// and a second key written after it leaves the first as it was.
void TestProfileFile::readBackWhatWasWritten_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("binary junk") << withNul("\x01\xff[\x00]=\r\r\n=\x80[Options\n;\n");
    // The round trip must hold whether or not such a line counts as a header; the row does not
    // settle which.
    QTest::newRow("header without bracket") << QByteArray("[Options\r\nText=x\r\n");
    // The first section has no Minuten and the second has 3. The write must land where the read
    // looks, or the 3 would come back instead of the 9.
    QTest::newRow("repeats") << QByteArray("[options]\nTEXT=1\n[Options]\nText=2\nMinuten=3");
    QTest::newRow("blank header") << QByteArray("[]\r\n=\r\n[ ]\r\n");
}

void TestProfileFile::readBackWhatWasWritten()
{
    QFETCH(QByteArray, contents);
    // The value needs both kinds of protection at once: blanks at its ends, and a pair of quotes
    // just inside them.
    QByteArray file = withProfileValue(contents, "Options", "Text", " 'Der Tee ist fertig!' ");
    file = withProfileValue(file, "options", "minuten", "9");
    ProfileReader reader(file);
    // Comparing with an optional makes a missing key fail instead of passing for an empty value.
    // The names are spelled differently again from those written.
    QCOMPARE(reader.value("OPTIONS", "Text"), std::optional<QByteArray>(" 'Der Tee ist fertig!' "));
    QCOMPARE(reader.value("Options", "Minuten"), std::optional<QByteArray>("9"));
}

// A file is read in pieces; a line or a CR LF split between two pieces
// reads as if it were whole. The reader's pieces are 256 KiB.
void TestProfileFile::readsAcrossPieces_data()
{
    QTest::addColumn<int>("keyStart");
    QTest::addColumn<QByteArray>("lineEnd");
    // Must equal the reader's piece size. With another size the test would still pass, but the
    // keys would no longer sit at a border.
    const int piece = 256 * 1024;
    // Where Minuten starts, counted from the border. At -5 "Minut" ends the first piece and "en=5"
    // opens the second; at 0 the key opens the second piece; at 1 a CR LF before it is split, CR
    // being the last byte of one piece and LF the first of the next.
    for (const int delta : {-5, -1, 0, 1, 4}) {
        for (const QByteArray &end : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
            const QByteArray name = QByteArray::number(delta)
                + (end == "\r\n"     ? " CR LF"
                       : end == "\n" ? " LF"
                                     : " CR");
            QTest::newRow(name.constData()) << piece + delta << end;
        }
    }
}

void TestProfileFile::readsAcrossPieces()
{
    QFETCH(int, keyStart);
    QFETCH(QByteArray, lineEnd);
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");

    QByteArray contents = "[Options]" + lineEnd + "Filler=";
    // Fills up to keyStart less the line end still to come. For CR LF and delta 0, 18 bytes are
    // there already, so 262144 - 18 - 2 = 262124 letters follow.
    contents += QByteArray(keyStart - contents.size() - lineEnd.size(), 'f') + lineEnd;
    QCOMPARE(contents.size(), keyStart);
    // Text is longer than a piece, so it runs over the next border as well, and Sekunden after it
    // shows that the reader is still in step. The last line has no line end.
    contents += "Minuten=5" + lineEnd + "Text=" + QByteArray(300 * 1024, 't') + lineEnd + "Sekunden=7";
    QVERIFY(putFile(path, contents));

    IniFile ini(path);
    QCOMPARE(ini.ReadInteger("Options", "Minuten", -1), 5);
    // The 307,200 characters stored are cut to the same 2047 as in read().
    QCOMPARE(ini.ReadString("Options", "Text", QString()), QString(2047, 't'));
    QCOMPARE(ini.ReadInteger("Options", "Sekunden", -1), 7);
    // The key exists, but its text is no number, so the default comes back.
    QCOMPARE(ini.ReadInteger("Options", "Filler", -1), -1);
}

void TestProfileFile::newFileGetsCrLfAndNoLeftovers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    {
        // The inner block destroys the IniFile before the bytes on disk are checked. The other
        // tests get the same from a temporary, which is gone at the end of its statement.
        IniFile ini(path);
        ini.WriteString("Options", "Name", "qd7 - Timer");
        ini.WriteInteger("Options", "Sekunden", -5);
        ini.WriteBool("Options", "isSound", true);
        QCOMPARE(ini.ReadInteger("Options", "Sekunden", 0), -5); // reads see the writes
    }
    QCOMPARE(fileBytes(path), QByteArray("[Options]\r\nName=qd7 - Timer\r\nSekunden=-5\r\nisSound=1\r\n"));
    // No temporary copies are left beside the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"options.ini"});
}

void TestProfileFile::writesThroughSymbolicLinks()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/options.ini");
    const QString link = dir.filePath("options.ini");
    const QString dangling = dir.filePath("later.ini");
    QVERIFY(putFile(target, "[Options]\r\nMinuten=5\r\n"));
    QVERIFY(QFile::link("real/options.ini", link)); // relative, as users make them
    // The file this link points to does not exist yet, only its folder does. The save has to
    // create the file there and leave the link alone.
    QVERIFY(QFile::link(dir.filePath("real/later.ini"), dangling));

    IniFile(link).WriteInteger("Options", "Minuten", 7);
    IniFile(dangling).WriteInteger("Options", "Minuten", 8);

    // A save that renamed a new file onto the link's path would replace the link, and the target
    // here would be empty.
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(fileBytes(target), QByteArray("[Options]\r\nMinuten=7\r\n"));
    QCOMPARE(QFileInfo(dangling).symLinkTarget(), dir.filePath("real/later.ini"));
    QCOMPARE(fileBytes(dir.filePath("real/later.ini")), QByteArray("[Options]\r\nMinuten=8\r\n"));
}

void TestProfileFile::keepsPermissionBitsAndOwner_data()
{
    QTest::addColumn<int>("mode");
    // The modes are octal. None is the 0644 that a new file usually gets or the 0600 usual for
    // temporary files, so a save that fails to carry the mode over shows up.
    QTest::newRow("0640") << 0640;
    QTest::newRow("0604") << 0604;
    QTest::newRow("0660") << 0660;
}

void TestProfileFile::keepsPermissionBitsAndOwner()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    QVERIFY(putFile(path, "[Options]\r\nMinuten=5\r\n"));
    // Root saving a user's file leaves it the user's.
    const bool root = geteuid() == 0;
    // Only root may give a file to another user, so the owner is set and checked only then.
    if (root)
        QCOMPARE(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    IniFile(path).WriteInteger("Options", "Minuten", 7);

    struct stat st { };
    QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
    // st_mode also holds the file type; the mask leaves the permission bits together with
    // set-user-ID, set-group-ID and sticky.
    QCOMPARE(int(st.st_mode & 07777), mode);
    if (root)
        QCOMPARE(int(st.st_uid), 65534);
    QCOMPARE(fileBytes(path), QByteArray("[Options]\r\nMinuten=7\r\n"));
}

void TestProfileFile::textEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("readBack");
    // Every character here exists in Windows-1252, so each is stored as one byte, the euro sign as
    // 80. The literal is split because the "e" would otherwise belong to the escape before it.
    QTest::newRow("umlauts and euro") << QString::fromUtf8("Grüße € Ä")
                                      << QByteArray("Gr\xFC\xDF"
                                                    "e \x80 \xC4")
                                      << QString::fromUtf8("Grüße € Ä");
    // One character outside Windows-1252 puts the whole value into UTF-8, even letters such as ó
    // that Windows-1252 does have.
    QTest::newRow("beyond Windows-1252: UTF-8")
        << QString::fromUtf8("kawę, żółć 🍵") << QString::fromUtf8("kawę, żółć 🍵").toUtf8()
        << QString::fromUtf8("kawę, żółć 🍵");
    // Windows-1252 bytes that would read as UTF-8 are written as UTF-8.
    QTest::newRow("looks like UTF-8 in Windows-1252")
        << QString::fromUtf8("Ã¤") << QByteArray("\xC3\x83\xC2\xA4") << QString::fromUtf8("Ã¤");
    // EF BB BF at the start of a value is text and must not be dropped as a byte order mark.
    QTest::newRow("leading U+FEFF is a character")
        << QString(QChar(0xFEFF)) + "Tee" << QByteArray("\xEF\xBB\xBFTee") << QString(QChar(0xFEFF)) + "Tee";
    // C4 opens a two-byte UTF-8 sequence, but a blank follows it, so the bytes cannot be UTF-8 and
    // are read as Windows-1252.
    QTest::newRow("Windows-1252 byte that is no UTF-8")
        << QString::fromUtf8("Ä ist ä") << QByteArray("\xC4 ist \xE4") << QString::fromUtf8("Ä ist ä");
}

void TestProfileFile::textEncoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    QFETCH(QString, readBack);
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");

    IniFile(path).WriteString("Options", "Text", text);

    // Checks the bytes on disk first: a wrong encoding that reads back correctly would slip past
    // the comparison below. That one uses a new IniFile, so the text comes from the file and not
    // from the object that wrote it.
    QCOMPARE(fileBytes(path), "[Options]\r\nText=" + stored + "\r\n");
    QCOMPARE(IniFile(path).ReadString("Options", "Text", QString()), readBack);
}

// Runs the tests without an application object, as none of them needs an event loop. The include
// after it brings in the moc output, needed here because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_APPLESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"

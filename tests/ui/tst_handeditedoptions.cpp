// Options files edited by hand, in the editors people use: what the window
// shows after start-up, what the start-up save leaves in the file, and what
// a second start shows from that file.

#include "MainWindowFixture.h"

#include <QLineEdit>
#include <QtTest>

namespace {

// The options section as a save writes it, every key at its default (the
// sound /home/anna/gong.wav) or at the value given; lines end in CR LF.
QString optionsText(const QList<std::pair<QString, QString>> &values)
{
    QList<std::pair<QString, QString>> lines = keyValues(optionsAtDefaults(QStringLiteral("/home/anna/gong.wav")));
    for (const auto &[key, value] : values) {
        for (auto &line : lines) {
            if (line.first == key)
                line.second = value;
        }
    }
    QString text = "[Options]\r\n";
    for (const auto &[key, value] : lines)
        text += key + '=' + value + "\r\n";
    return text;
}

// The lines a save appends to a section that holds only the keys given, in
// the key table's order, with the values given; lines end in CR LF.
QString linesAppendedTo(const QStringList &present, const QList<std::pair<QString, QString>> &values)
{
    QString appended;
    for (const QString &line : optionsText(values).split("\r\n", Qt::SkipEmptyParts).mid(1)) {
        if (!present.contains(line.section('=', 0, 0)))
            appended += line + "\r\n";
    }
    return appended;
}

// 8-bit text as an editor without a byte-order mark saves it: each line in
// Windows-1252 where that holds it (only Latin-1 letters are used here),
// else in UTF-8.
QByteArray eightBit(const QString &text)
{
    QByteArray bytes;
    for (const QString &line : text.split("\r\n")) {
        const bool latin1 = std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x100; });
        bytes += (latin1 ? line.toLatin1() : line.toUtf8()) + "\r\n";
    }
    bytes.chop(2);
    return bytes;
}

QByteArray utf8WithMark(const QString &text)
{
    return "\xEF\xBB\xBF" + text.toUtf8();
}

QByteArray utf16WithMark(const QString &text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{1, high} + low : QByteArray{1, low} + high;
    }
    return bytes;
}

// Types each character as a key press with that text, as an input method
// delivers characters that have no key of their own.
void typeText(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

QByteArray manySections(int count)
{
    QByteArray sections;
    for (int i = 0; i < count; ++i)
        sections += "[Abschnitt" + QByteArray::number(i) + "]\r\nWert=" + QByteArray::number(i) + "\r\n";
    return sections;
}

} // namespace

class TestHandEditedOptions : public QObject {
    Q_OBJECT
private slots:
    void startUp_data();
    void startUp();
};

void TestHandEditedOptions::startUp_data()
{
    QTest::addColumn<QByteArray>("file");  // as edited by hand
    QTest::addColumn<QString>("typed");    // typed into the message edit after start-up
    QTest::addColumn<QString>("minutes");  // shown
    QTest::addColumn<QString>("sound");    // shown
    QTest::addColumn<QString>("text");     // shown, after any typing
    QTest::addColumn<QByteArray>("saved"); // the file after the start-up save and typing

    const QString sound = QString::fromUtf8("/home/anna/Klänge/gong.wav");
    const QString polish = QString::fromUtf8("kawę, żółć");
    const QString soundBeyond = QString::fromUtf8("/home/anna/Dźwięki/gong.wav");

    QTest::newRow("double quotes")
        << eightBit(optionsText({{"Minuten", "\"5\""}, {"SoundFile", '"' + sound + '"'}, {"Text", "\"Zeit für Tee\""}}))
        << QString() << "5" << sound << QString::fromUtf8("Zeit für Tee")
        << eightBit(optionsText({{"Minuten", "5"}, {"SoundFile", sound}, {"Text", QString::fromUtf8("Zeit für Tee")}}));
    QTest::newRow("single quotes, blanks inside kept")
        << eightBit(optionsText({{"Minuten", " '7' "}, {"SoundFile", "'" + sound + "'"}, {"Text", "' Tee '"}}))
        << QString() << "7" << sound << " Tee "
        << eightBit(optionsText({{"Minuten", "7"}, {"SoundFile", sound}, {"Text", "\" Tee \""}}));
    QTest::newRow("a lone quote stays") << eightBit(optionsText({{"SoundFile", sound}, {"Text", "\"Tee"}})) << QString()
                                        << "20" << sound << "\"Tee"
                                        << eightBit(optionsText({{"SoundFile", sound}, {"Text", "\"Tee"}}));
    QTest::newRow("quotes typed in the window")
        << eightBit(optionsText({{"SoundFile", sound}})) << "'Tee'"
        << "20" << sound << "'Tee'" << eightBit(optionsText({{"SoundFile", sound}, {"Text", "\"'Tee'\""}}));
    QTest::newRow("UTF-8 with byte-order mark")
        << utf8WithMark(optionsText({{"Minuten", "5"}, {"SoundFile", sound}, {"Text", polish}})) << QString() << "5"
        << sound << polish << utf8WithMark(optionsText({{"Minuten", "5"}, {"SoundFile", sound}, {"Text", polish}}));
    QTest::newRow("UTF-8 with byte-order mark, typed")
        << utf8WithMark("[Options]\r\nMinuten=5\r\nSoundFile=" + sound + "\r\n") << QString::fromUtf8("Grüße") << "5"
        << sound << QString::fromUtf8("Grüße")
        << utf8WithMark("[Options]\r\nMinuten=5\r\nSoundFile=" + sound + "\r\n"
                        + linesAppendedTo({"Minuten", "SoundFile"}, {{"Text", QString::fromUtf8("Grüße")}}));
    QTest::newRow("UTF-16 LE with byte-order mark")
        << utf16WithMark(optionsText({{"Minuten", "5"}, {"SoundFile", soundBeyond}, {"Text", "'" + polish + "'"}}),
                         false)
        << QString() << "5" << soundBeyond << polish
        << utf16WithMark(optionsText({{"Minuten", "5"}, {"SoundFile", soundBeyond}, {"Text", polish}}), false);
    QTest::newRow("UTF-16 BE with byte-order mark")
        << utf16WithMark(optionsText({{"Minuten", "5"}, {"SoundFile", soundBeyond}, {"Text", polish}}), true)
        << QString() << "5" << soundBeyond << polish
        << utf16WithMark(optionsText({{"Minuten", "5"}, {"SoundFile", soundBeyond}, {"Text", polish}}), true);
    QTest::newRow("beyond Windows-1252 in the file")
        << eightBit(optionsText({{"Minuten", "5"}, {"SoundFile", soundBeyond}, {"Text", polish}})) << QString() << "5"
        << soundBeyond << polish
        << eightBit(optionsText({{"Minuten", "5"}, {"SoundFile", soundBeyond}, {"Text", polish}}));
    QTest::newRow("beyond Windows-1252 through the window")
        << eightBit(optionsText({{"Minuten", "5"}, {"SoundFile", sound}})) << polish + QString::fromUtf8(" 🍵") << "5"
        << sound << polish + QString::fromUtf8(" 🍵")
        << eightBit(optionsText({{"Minuten", "5"}, {"SoundFile", sound}, {"Text", polish + QString::fromUtf8(" 🍵")}}));
    QTest::newRow("5000 sections before the options")
        << manySections(5000) + eightBit(optionsText({{"Minuten", "5"}, {"SoundFile", sound}, {"Text", "Tee"}}))
        << QString() << "5" << sound << "Tee"
        << manySections(5000) + eightBit(optionsText({{"Minuten", "5"}, {"SoundFile", sound}, {"Text", "Tee"}}));
}

void TestHandEditedOptions::startUp()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(QString, minutes);
    QFETCH(QString, sound);
    QFETCH(QString, text);
    QFETCH(QByteArray, saved);

    MainWindowFixture f;
    f.writeOptions(file);
    {
        TFrmMain &w = f.open();
        if (!typed.isEmpty()) {
            w.EdText->clear();
            w.EdText->setFocus();
            typeText(w.EdText, typed);
        }
        QCOMPARE(w.EdMinuten->text(), minutes);
        QCOMPARE(w.EdSoundAbspielen->text(), sound);
        QCOMPARE(w.EdText->text(), text);
    }
    QCOMPARE(f.options(), saved);
    QVERIFY(f.reports.isEmpty());

    // A second start shows the same, and leaves the file as it is.
    f.window.reset();
    TFrmMain &again = f.open();
    QCOMPARE(again.EdMinuten->text(), minutes);
    QCOMPARE(again.EdSoundAbspielen->text(), sound);
    QCOMPARE(again.EdText->text(), text);
    QCOMPARE(f.options(), saved);
}

QTEST_MAIN(TestHandEditedOptions)
#include "tst_handeditedoptions.moc"

#pragma once
// The settings record, the options file's keys for it, and the file's path.

#include <QString>
#include <QStringView>

// A text of at most Capacity characters (a character beyond the 16-bit
// range counts as one). Storing a longer text keeps its first Capacity
// characters; nothing is reported.
template <int Capacity>
class FixedText {
public:
    static constexpr int capacity = Capacity;

    FixedText() = default;
    FixedText(const QString &text) { assign(text); } // NOLINT: reads like a plain text field

    void assign(const QString &text)
    {
        qsizetype end = 0;
        for (int count = 0; count < Capacity && end < text.size(); ++count) {
            const bool pair = text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
            end += pair ? 2 : 1;
        }
        m_text = text.left(end);
    }
    FixedText &operator=(const QString &text)
    {
        assign(text);
        return *this;
    }

    QString toQString() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    friend bool operator==(const FixedText &a, const FixedText &b) { return a.m_text == b.m_text; }

private:
    QString m_text;
};

// A snapshot of every setting of the main window; fields named after the
// options file's keys. Lives only as long as one event.
struct TOptions {
    FixedText<150> Name;
    qint32 Stunden = 0;
    qint32 Minuten = 0;
    qint32 Sekunden = 0;
    bool isSound = false;
    FixedText<255> SoundFile;
    bool isNeustarten = false;
    bool isHerunterfahren = false;
    bool isProgStarten = false;
    FixedText<255> ProgName;
    FixedText<255> ProgParameter;
    bool isTextAusgeben = false;
    FixedText<150> Text;

    friend bool operator==(const TOptions &, const TOptions &) = default;
};

// The name every record filled from the main window carries.
inline const QString kOptionsName = QStringLiteral("qd7 - Timer");

// The options file's keys, each with its field of the record and the value
// it takes when the key is missing, in the order a save writes them. Calls
// visit(key, field, default) for each; LoadOptions and SaveOptions walk it,
// and the tests walk it too, so that none of them can miss a key.
template <class Record, class Visit>
void forEachKey(Record &options, const QString &defaultSoundFile, Visit visit)
{
    visit(u"Name", options.Name, kOptionsName);
    visit(u"Stunden", options.Stunden, 0);
    visit(u"Minuten", options.Minuten, 20);
    visit(u"Sekunden", options.Sekunden, 0);
    visit(u"isSound", options.isSound, true);
    visit(u"SoundFile", options.SoundFile, defaultSoundFile);
    visit(u"isNeustarten", options.isNeustarten, false);
    visit(u"isHerunterfahren", options.isHerunterfahren, false);
    visit(u"isProgStarten", options.isProgStarten, false);
    visit(u"ProgName", options.ProgName, QString());
    visit(u"ProgParameter", options.ProgParameter, QString());
    visit(u"isTextAusgeben", options.isTextAusgeben, false);
    visit(u"Text", options.Text, QStringLiteral("Der Timer ist abgelaufen!"));
}

// Full path of options.ini, which loads and saves use: beside the executable,
// or in the user's settings folder when this user cannot write there
// (core/ProgramFiles.h). Set once at start-up, before any window exists, and
// cleared when the program ends.
extern QString OptionsFileName;

// An administrator's preset: options.ini beside the executable, read instead
// of OptionsFileName while the user has no file of their own. Empty when there
// is none; set and cleared with OptionsFileName.
extern QString OptionsPresetFileName;

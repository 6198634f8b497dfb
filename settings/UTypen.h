#pragma once
// The settings record and the options file's path.

#include "core/Windows1252.h"

#include <QString>
#include <array>
#include <cstring>

// A text of at most Capacity Windows-1252 characters, stored inside the record.
// Storing a longer text keeps its first Capacity characters; nothing is reported.
template <int Capacity>
class FixedText {
public:
    static constexpr int capacity = Capacity;

    FixedText() = default;
    FixedText(const QString &text) { assign(text); } // NOLINT: reads like a plain text field

    void assign(const QString &text) { assignBytes(toWindows1252(text)); }
    void assignBytes(QByteArrayView bytes)
    {
        m_length = int(std::min<qsizetype>(bytes.size(), Capacity));
        std::memcpy(m_chars.data(), bytes.data(), size_t(m_length));
    }
    FixedText &operator=(const QString &text) { assign(text); return *this; }

    QString toQString() const { return fromWindows1252(bytes()); }
    QByteArrayView bytes() const { return QByteArrayView(m_chars.data(), m_length); }
    int length() const { return m_length; }
    bool isEmpty() const { return m_length == 0; }

    friend bool operator==(const FixedText &a, const FixedText &b) { return a.bytes() == b.bytes(); }

private:
    int m_length = 0;
    std::array<char, Capacity> m_chars{};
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

// Full path of options.ini beside the executable; set once at start-up,
// before any window exists, and cleared when the program ends.
extern QString OptionsFileName;

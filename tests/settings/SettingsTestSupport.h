#pragma once
// Small helpers shared by the settings tests: whole-file reads and writes
// that do not go through the code under test, and settings records.

#include "settings/UTypen.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The default sound file the tests hand to LoadOptions.
inline const QString kDefaultSound = QStringLiteral("/opt/lumbo/gong.wav");

// What LoadOptions gives without a file.
inline TOptions defaultOptions()
{
    TOptions o;
    o.Name = QStringLiteral("qd7 - Timer");
    o.Minuten = 20;
    o.isSound = true;
    o.SoundFile = kDefaultSound;
    o.Text = QStringLiteral("Der Timer ist abgelaufen!");
    return o;
}

// One line per field, so a failed comparison shows which field differs.
inline QString describe(const TOptions &o)
{
    return QStringList{
        "Name=" + o.Name.toQString(),
        "Stunden=" + QString::number(o.Stunden),
        "Minuten=" + QString::number(o.Minuten),
        "Sekunden=" + QString::number(o.Sekunden),
        "isSound=" + QString::number(o.isSound),
        "SoundFile=" + o.SoundFile.toQString(),
        "isNeustarten=" + QString::number(o.isNeustarten),
        "isHerunterfahren=" + QString::number(o.isHerunterfahren),
        "isProgStarten=" + QString::number(o.isProgStarten),
        "ProgName=" + o.ProgName.toQString(),
        "ProgParameter=" + o.ProgParameter.toQString(),
        "isTextAusgeben=" + QString::number(o.isTextAusgeben),
        "Text=" + o.Text.toQString(),
    }
        .join('\n');
}

#pragma once
// Small helpers shared by the settings tests: whole-file reads and writes
// that do not go through the code under test, and settings records.

#include "settings/UFile.h"
#include "settings/UTypen.h"
#include "TemporaryOptionsFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <type_traits>
#include <utility>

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

// One line per key, so a failed comparison shows which key differs.
inline QString describe(const TOptions &o)
{
    QStringList lines;
    for (const auto &[key, value] : keyValues(o))
        lines << key + '=' + value;
    return lines.join('\n');
}

// The keys in which two records hold the same value.
inline QStringList keysAlike(const TOptions &a, const TOptions &b)
{
    const auto valuesOfA = keyValues(a);
    const auto valuesOfB = keyValues(b);
    QStringList alike;
    for (qsizetype i = 0; i < valuesOfA.size(); ++i) {
        if (valuesOfA[i].second == valuesOfB[i].second)
            alike << valuesOfA[i].first;
    }
    return alike;
}

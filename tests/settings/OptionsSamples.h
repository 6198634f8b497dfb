#pragma once
// Two settings records that differ in every key, with values of different
// lengths, so a file holding a torn or mixed line shows it. Between them they
// also differ from the defaults in every key, so a key that a load missed
// shows too. tst_options (samplesDifferInEveryKey) holds them to that for
// every key of the key table: a new key needs a value of its own in sampleB.

#include "settings/UTypen.h"

inline TOptions sampleA()
{
    TOptions o;
    o.Name = QStringLiteral("qd7 - Timer");
    o.Stunden = 1;
    o.Minuten = 2;
    o.Sekunden = 3;
    o.isSound = false;
    o.SoundFile = QStringLiteral("a.wav");
    o.Text = QStringLiteral("kurz");
    return o;
}

inline TOptions sampleB()
{
    TOptions o;
    o.Name = QStringLiteral("qd7 - Timer (B)");
    o.Stunden = 1111;
    o.Minuten = -2222;
    o.Sekunden = 333333;
    o.isSound = true;
    o.SoundFile = "/home/benutzer/Musik/" + QString(200, QChar(u'k')) + "/gong.wav";
    o.isNeustarten = true;
    o.isHerunterfahren = true;
    o.isProgStarten = true;
    o.ProgName = QStringLiteral("/usr/bin/notify-send");
    o.ProgParameter = QStringLiteral("--urgency=low \"Zeit ist um\"");
    o.isTextAusgeben = true;
    o.Text = QString::fromUtf8("Der Tee ist fertig – ") + QString(120, QChar(u'!'));
    return o;
}

#pragma once
// Moving a TOptions into and out of options.ini (section "Options", 13 keys).
// The keys, their fields and defaults are one table, forEachKey below.

#include "settings/UTypen.h"

#include <QStringView>

// Fills every field from the file, or its default where the file, the section
// or the key is missing or an integer is invalid. Reports nothing.
void LoadOptions(const QString &FileName, const QString &DefaultSoundFile, TOptions &Options);

// Writes all thirteen keys, one write each, and puts them into the file
// together at the flush. Throws EIniFileException "In <FileName> kann nicht
// geschrieben werden" when the file cannot be written; it then keeps every
// key as it was, so a file never holds half a save.
void SaveOptions(TOptions Options, const QString &FileName);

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

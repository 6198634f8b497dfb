#pragma once
// Moving a TOptions into and out of options.ini (section "Options").
// The keys, their fields and defaults are one table, forEachKey (UTypen.h).

#include "settings/UTypen.h"

// Fills every field from the file, or its default where the file, the section
// or the key is missing or an integer is invalid. Reports nothing.
void LoadOptions(const QString &FileName, const QString &DefaultSoundFile, TOptions &Options);

// Writes every key, one write each, and puts them into the file
// together at the flush. Throws EIniFileException "In <FileName> kann nicht
// geschrieben werden" when the file cannot be written; it then keeps every
// key as it was, so a file never holds half a save.
void SaveOptions(TOptions Options, const QString &FileName);

#pragma once
// Moving a TOptions into and out of options.ini (section "Options", 13 keys).

#include "settings/UTypen.h"

// Fills every field from the file, or its default where the file, the section
// or the key is missing or an integer is invalid. Reports nothing.
void LoadOptions(const QString &FileName, const QString &DefaultSoundFile, TOptions &Options);

// Writes all thirteen keys, one write each, then flushes. Throws
// EIniFileException "In <FileName> kann nicht geschrieben werden" at the first
// key that cannot be written; that key and the later ones keep what they held.
void SaveOptions(TOptions Options, const QString &FileName);

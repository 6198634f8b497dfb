/*
 * Defines the two path strings that UTypen.h declares; both start empty.
 */
#include "settings/UTypen.h"

QString OptionsFileName;
QString OptionsPresetFileName;

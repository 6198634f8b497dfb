#include "settings/UTypen.h"

QString OptionsFileName;

#include "core/FolderSeparator.h"

bool isFolderSeparator(QChar c)
{
    return c == u'\\' || c == u'/' || c == u':'; // "C:timer.exe" is in the drive's folder
}

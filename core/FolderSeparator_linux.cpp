#include "core/FolderSeparator.h"

bool isFolderSeparator(QChar c)
{
    return c == u'/'; // a name may hold "\\" and ":"
}

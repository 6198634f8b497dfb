#include "core/Application.h"

QString applicationTitle()
{
    return QStringLiteral("Lumbo Timer");
}

namespace {

bool isFolderSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'\\' || c == u'/' || c == u':'; // "C:timer.exe" is in the drive's folder
#else
    return c == u'/'; // a name may hold "\\" and ":"
#endif
}

} // namespace

QString extractFilePath(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isFolderSeparator(path.at(i)))
            return path.left(i + 1);
    }
    return QString();
}

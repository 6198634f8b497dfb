/*
 * Supplies the title and cuts the running executable's path down to its folder.
 */
#include "core/Application.h"

#include "core/FolderSeparator.h"

#include <QCoreApplication>

QString applicationTitle()
{
    return QStringLiteral("Lumbo Timer");
}

QString extractFilePath(const QString &path)
{
    // Scans from the end: "/opt/app" stops at i = 4 and gives "/opt/".
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isFolderSeparator(path.at(i)))
            return path.left(i + 1);
    }
    return QString();
}

QString executableFolder()
{
    return extractFilePath(QCoreApplication::applicationFilePath());
}

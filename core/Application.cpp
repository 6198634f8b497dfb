#include "core/Application.h"

#include <QCoreApplication>

QString applicationTitle()
{
    return QStringLiteral("Lumbo Timer");
}

QString extractFilePath(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == u'/' || c == u'\\' || c == u':')
            return path.left(i + 1);
    }
    return QString();
}

QString executableFolder()
{
    return extractFilePath(QCoreApplication::applicationFilePath());
}

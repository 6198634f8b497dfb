// The Info window's text from random bytes: decoded in memory, and read from
// a real file whose size limit lies just at or just below the file's size.

#include "FuzzChecks.h"

#include "core/Windows1252.h"
#include "ui/InfoText.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

// The bytes the text stands for: up to the first NUL, each line break one LF.
QByteArray modelLines(QByteArrayView bytes)
{
    QByteArray lines = bytes.toByteArray();
    const qsizetype nul = lines.indexOf('\0');
    if (nul >= 0)
        lines.truncate(nul);
    return lines.replace("\r\n", "\n").replace('\r', '\n');
}

} // namespace

QString checkInfoText(QByteArrayView input)
{
    const QByteArray lines = modelLines(input);
    const QString text = decodeInfoText(input);
    if (text.size() != lines.size())
        return QStringLiteral("%1 characters decoded from %2 bytes of text").arg(text.size()).arg(lines.size());
    if (text != fromWindows1252(lines))
        return QStringLiteral("the text is not the Windows-1252 decoding of its lines");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto b = static_cast<unsigned char>(lines[i]);
        const bool plain = b < 0x80 || b >= 0xA0; // ASCII and Latin-1 stay as they are
        if (text[i] == u'\r' || (plain && text[i] != QChar(b)) || (!plain && text[i].unicode() < 0x80))
            return QStringLiteral("byte %1 (0x%2) decoded as U+%3")
                .arg(i)
                .arg(b, 2, 16, QChar('0'))
                .arg(text[i].unicode(), 4, 16, QChar('0'));
    }

    static QTemporaryDir folder;
    if (!folder.isValid())
        return QStringLiteral("no temporary folder");
    const QString path = folder.filePath(QStringLiteral("infos.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(input.data(), input.size()) != input.size())
            return QStringLiteral("cannot set up the file");
    }
    if (loadInfoText(path) != text)
        return QStringLiteral("the file shows another text than its bytes decode to");
    if (readInfoFileBytes(path, input.size()) != input.toByteArray())
        return QStringLiteral("a file of exactly the size limit is not read whole");
    if (!input.isEmpty() && readInfoFileBytes(path, input.size() - 1))
        return QStringLiteral("a file one byte over the size limit is read");
    return QString();
}

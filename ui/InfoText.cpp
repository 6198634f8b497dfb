/*
 * Turns the info file's bytes into the text to show, or gives the error line if they cannot be
 * read. Cutting at the NUL and unifying line breaks are done on the raw bytes, before the
 * conversion from Windows-1252.
 */
#include "ui/InfoText.h"

#include "core/FileStore.h"
#include "core/Windows1252.h"

QString infoErrorText()
{
    return QStringLiteral("Fehler: Datei \"infos.txt\" nicht gefunden!");
}

QString infoFileName()
{
    return QStringLiteral("infos.txt");
}

QString decodeInfoText(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);

    QByteArray lines;
    // The result is never longer than the input, as a CR LF pair shrinks to one byte and all else
    // keeps its length.
    lines.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // "A", CR, LF, CR, "B" becomes "A", two line breaks, "B": the LF is skipped with its CR,
        // and the second CR counts alone.
        if (c == '\r') {
            lines.append('\n');
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i; // CR LF is one break
        } else {
            lines.append(c);
        }
    }
    return fromWindows1252(lines);
}

qsizetype longestUnbrokenRun(QStringView text)
{
    qsizetype longest = 0, run = 0;
    for (const QChar c : text) {
        // For "ab cde" the run restarts at the blank and the answer is 3. A no-break space also
        // ends a run here.
        if (c.isSpace()) {
            run = 0;
        } else if (++run > longest) {
            longest = run;
        }
    }
    return longest;
}

std::optional<QByteArray> readInfoFileBytes(const QString &path, qint64 maxBytes)
{
    FileContents file = makeFileStore()->readRegularFile(path, maxBytes);
    if (file.status != FileContents::Read)
        return std::nullopt;
    return std::move(file.bytes);
}

QString loadInfoText(const QString &path)
{
    const std::optional<QByteArray> bytes = readInfoFileBytes(path, InfoFileLimit);
    return bytes ? decodeInfoText(*bytes) : infoErrorText();
}

#include "ui/TimeEditLimit.h"

#include <QLineEdit>
#include <algorithm>

std::optional<QString> limitInsertion(const QString &before, const QString &after, int limit, int &cursor)
{
    // The edit replaced one run of `before` by one run of `after`: find it
    // between the longest common start and end.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype start = 0;
    while (start < shorter && before[start] == after[start])
        ++start;
    qsizetype end = 0;
    while (end < shorter - start && before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    const qsizetype inserted = after.size() - start - end;
    const qsizetype kept = start + end; // what remains of `before`
    qsizetype room = std::max<qsizetype>(0, limit - kept);
    if (inserted <= room) {
        cursor = int(start + inserted);
        return after;
    }
    // Never split a surrogate pair.
    if (room > 0 && after[start + room - 1].isHighSurrogate())
        --room;
    if (room == 0)
        return std::nullopt;
    cursor = int(start + room);
    return after.left(start + room) + after.right(end);
}

TimeEditLimit::TimeEditLimit(QLineEdit *edit) : QValidator(edit), m_edit(edit), m_accepted(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_accepted = text; });
}

QValidator::State TimeEditLimit::validate(QString &input, int &cursor) const
{
    // The edit asks about every text it would take on. Only the user's own
    // typing, pasting and deleting leave an undo step behind; a text the
    // program sets clears the undo history, and an undo step leaves a redo
    // step. Both bring back a text that was shown before and pass as they are.
    // Refusing an undo would not restore the text, and the edit would then
    // stop refusing keystrokes.
    if (!m_edit->isUndoAvailable() || m_edit->isRedoAvailable() || input == m_accepted)
        return Acceptable;
    int newCursor = cursor;
    const std::optional<QString> limited = limitInsertion(m_accepted, input, Limit, newCursor);
    if (!limited)
        return Invalid; // the edit restores the text it had
    if (*limited != input) {
        input = *limited;
        cursor = newCursor;
    }
    return Acceptable;
}

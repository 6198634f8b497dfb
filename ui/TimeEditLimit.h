#pragma once
// The time edits' two-character limit. It applies to what the user types or
// pastes, as with an edit whose text length is limited: an insertion is cut
// to the room that is left, and refused when no room is left. A longer text
// that the program sets (a stored value) is shown whole, may be shortened,
// and no keystroke can make it longer again.

#include <QString>
#include <QValidator>
#include <optional>

class QLineEdit;

// The text after an edit that changed `before` into `after`, with the
// inserted characters cut to the room that `limit` leaves; nothing when no
// inserted character fits. `cursor` receives the position after the kept
// insertion.
std::optional<QString> limitInsertion(const QString &before, const QString &after, int limit, int &cursor);

class TimeEditLimit : public QValidator {
public:
    static constexpr int Limit = 2;

    explicit TimeEditLimit(QLineEdit *edit);
    State validate(QString &input, int &cursor) const override;

private:
    QLineEdit *m_edit;
    QString m_accepted; // the edit's text before the change being validated
};

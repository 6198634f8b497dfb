#pragma once
// The information box of the expiry, "Informationen": the information icon,
// the message text and one "OK" button, which both Enter and Escape press.
// It is centred on the screen and fits on it whatever the text: a text too
// long for the screen is shown whole in a part that scrolls.
// In its first second it takes no keys: a user who was typing when it opened
// would otherwise close it with a space or Enter before reading it.

#include <QElapsedTimer>
#include "ui/MessageBox.h"

class QPlainTextEdit;

class InformationBox : public ProgramMessageBox {
public:
    explicit InformationBox(const QString &text, QWidget *parent = nullptr);

    // Whether the text is shown in the scrolling part.
    bool scrolls() const { return m_scrollingText != nullptr; }

    // How long after opening the box ignores keys.
    static constexpr int KeyGuardMs = 1000;

protected:
    void showEvent(QShowEvent *event) override;
    bool needsRoomForTitle() const override { return !m_scrollingText; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_scrollingText = nullptr;
    QElapsedTimer m_shown;
};

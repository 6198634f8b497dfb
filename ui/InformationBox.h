#pragma once
// The information box of the expiry, "Informationen": the information icon,
// the message text and one "OK" button, which both Enter and Escape press.
// It is centred on the screen and fits on it whatever the text: a text too
// long for the screen is shown whole in a part that scrolls.
// In its first second it takes no keys: a user who was typing when it opened
// would otherwise close it with a space or Enter before reading it.

#include "ui/MessageBox.h"

#include <QElapsedTimer>
#include <QPointer>

#include <optional>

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

// The expiry's message for a window that may not be the one the user works
// in. A box that opens while the user types in another window takes their
// keys (Wayland compositors and many window managers give a new window the
// keyboard). So when the window is not active, the box waits for the user to
// come to it; the notification and the attention request carry the message
// meanwhile. show() returns when the box is closed, or at once when it waits.
class InformationForWindow : public QObject {
public:
    explicit InformationForWindow(QWidget *window);
    void show(const QString &text);
    bool isWaiting() const { return m_waiting.has_value(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNow(const QString &text);

    QPointer<QWidget> m_window;
    std::optional<QString> m_waiting;
};

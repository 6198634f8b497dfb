#pragma once
// What the main window's form (mainform.ui) cannot say about its look and
// its keyboard: fonts by pixel size with their stand-ins, labels sized to
// their caption, the pictures, the group boxes' and menus' classic look, the
// colour of enabled and disabled edits, and Enter clicking a button.

#include <QObject>

class QLineEdit;
class QMainWindow;
class QPushButton;
namespace Ui {
class TFrmMain;
}

// Once, after the form is set up.
void finishMainFormLook(Ui::TFrmMain &form, QMainWindow &window);

// Enabled edits have the window background, disabled ones the button face.
void showEditEnabled(QLineEdit *edit, bool enabled);

// Enter in the window clicks the focused button, or the default button when
// the focus is elsewhere (not a button that is disabled or hidden).
class EnterClicksButton : public QObject {
public:
    EnterClicksButton(QMainWindow &window, QPushButton *defaultButton);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow &m_window;
    QPushButton *m_default;
};

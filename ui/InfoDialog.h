#pragma once
// What the About and Info windows have in common: made once and shown modally
// as often as the user asks, centred the first time and afterwards where the
// user left them, and closed only by their OK button.

#include "ui/Placement.h"

#include <QDialog>

class InfoDialog : public QDialog {
    Q_OBJECT
public:
    InfoDialog(CentreOn centreOn, QWidget *parent);

protected:
    // Called before each showing; returns the control that gets the focus.
    virtual QWidget *prepareShowing() = 0;

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const CentreOn m_centreOn;
    bool m_placed = false;
};

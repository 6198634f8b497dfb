#pragma once
// The main window's inputs as one table: the time's edits, and each expiry
// step's check box and edits, bound to their fields of the settings record.
// The window fills it once (TFrmMain::listInputs); saving, showing the
// loaded options, enabling and what the expiry reads all walk it, so an
// input listed here takes part in each of them.

#include "actions/ExpirySequence.h"
#include "settings/UTypen.h"

#include <QList>

#include <variant>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

// A text field of the options record.
using TextField = std::variant<FixedText<150> TOptions::*, FixedText<255> TOptions::*>;

// A time input: its edit, its label and the record's field for it.
struct TimeInput {
    QLineEdit *edit;
    QLabel *label;
    qint32 TOptions::*field;
};

// The inputs of one expiry step: its check box with the record's flag, its
// edits with the record's texts, and the buttons and labels that are usable
// together with them.
struct ExpiryStepInputs {
    struct Edit {
        ExpiryText text;
        QLineEdit *edit;
        TextField field;
    };
    ExpiryStep step;
    QCheckBox *box;
    bool TOptions::*ticked;
    QList<Edit> edits;           // in the record's order
    QList<QWidget *> companions; // in the order they are enabled
};

struct FormInputs {
    QList<TimeInput> time;         // in the record's order
    QList<ExpiryStepInputs> steps; // in the order of the steps

    QList<QLineEdit *> edits() const; // the time's first, then the steps'
    // The record as the inputs hold it. The time comes first: one that does
    // not convert throws EConvertError and leaves the caller's record as it was.
    void fill(TOptions &options) const;
    void show(const TOptions &options);
    // Every input, with its label and button, usable or not.
    void enable(bool enabled);
    bool isTicked(ExpiryStep step) const;
    QString text(ExpiryText wanted) const;
};

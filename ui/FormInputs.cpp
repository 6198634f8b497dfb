/*
 * Moves values between the window's widgets and the settings record by walking the two lists,
 * whose member pointers say which field belongs to which widget. Because fill() and show() use the
 * same pointers, each input is shown from the field it was saved to. isTicked() and text() read
 * the widgets as they stand at the call, not a saved record.
 */
#include "ui/FormInputs.h"

#include "core/StrToInt.h"
#include "ui/MainFormLook.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

QList<QLineEdit *> FormInputs::edits() const
{
    QList<QLineEdit *> all;
    for (const TimeInput &input : time)
        all << input.edit;
    for (const ExpiryStepInputs &step : steps) {
        for (const ExpiryStepInputs::Edit &edit : step.edits)
            all << edit.edit;
    }
    return all;
}

void FormInputs::fill(TOptions &options) const
{
    // Fields that have no input come from this fresh record, not from the caller's, when the whole
    // is copied over at the end.
    TOptions filled;
    filled.Name = kOptionsName;
    for (const TimeInput &input : time)
        filled.*input.field = StrToInt(input.edit->text());
    for (const ExpiryStepInputs &step : steps) {
        filled.*step.ticked = step.box->isChecked();
        // The field is one of two pointer types, for texts of 150 or 255; the generic lambda is
        // compiled for both, and visit() runs the one that fits.
        for (const ExpiryStepInputs::Edit &edit : step.edits)
            std::visit([&](auto field) { filled.*field = edit.edit->text(); }, edit.field);
    }
    options = filled;
}

void FormInputs::show(const TOptions &options)
{
    for (const TimeInput &input : time)
        input.edit->setText(QString::number(options.*input.field));
    for (const ExpiryStepInputs &step : steps) {
        step.box->setChecked(options.*step.ticked);
        for (const ExpiryStepInputs::Edit &edit : step.edits)
            std::visit([&](auto field) { edit.edit->setText((options.*field).toQString()); }, edit.field);
    }
    // setText() leaves the cursor at the end, so a long path would show its tail; at position 0
    // its beginning is visible.
    for (QLineEdit *edit : edits())
        edit->setCursorPosition(0);
}

void FormInputs::enable(bool enabled)
{
    for (const TimeInput &input : time)
        input.label->setEnabled(enabled);
    for (const ExpiryStepInputs &step : steps) {
        step.box->setEnabled(enabled);
        for (QWidget *companion : step.companions)
            companion->setEnabled(enabled);
    }
    for (QLineEdit *edit : edits())
        showEditEnabled(edit, enabled);
}

bool FormInputs::isTicked(ExpiryStep step) const
{
    for (const ExpiryStepInputs &inputs : steps) {
        if (inputs.step == step)
            return inputs.box->isChecked();
    }
    // A step that is not in the table counts as not ticked.
    return false;
}

QString FormInputs::text(ExpiryText wanted) const
{
    for (const ExpiryStepInputs &step : steps) {
        for (const ExpiryStepInputs::Edit &edit : step.edits) {
            if (edit.text == wanted)
                return edit.edit->text();
        }
    }
    // No edit is listed for this text; the caller cannot tell that from an edit left empty.
    return {};
}

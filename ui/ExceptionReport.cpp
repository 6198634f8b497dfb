/*
 * Completes an error's message and hands it to the replacement reporter if one is set, otherwise
 * to a message box over the active window, which holds up the caller until it is closed.
 */
#include "ui/ExceptionReport.h"

#include "core/Application.h"
#include "ui/MessageBox.h"

#include <QApplication>

namespace {
// Empty by default; setting an empty reporter brings the message box back.
ExceptionReporter g_reporter;
}

QString exceptionReportText(const QString &message)
{
    // '!' (33) and ')' (41) lie below '.' (46), so such endings stay as they are; letters and
    // digits lie above it and get the full stop.
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + u'.';
}

void setExceptionReporter(ExceptionReporter reporter)
{
    g_reporter = std::move(reporter);
}

void reportException(const QString &message)
{
    const QString text = exceptionReportText(message);
    if (g_reporter) {
        g_reporter(text);
        return;
    }
    ProgramMessageBox box(QMessageBox::Critical, applicationTitle(), text, QApplication::activeWindow());
    box.exec();
}

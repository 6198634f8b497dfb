#pragma once
// The default exception report: every event handler runs inside guarded(), so
// an error ends only that handler, is shown to the user, and the program goes on.

#include "core/Exceptions.h"

#include <QObject>
#include <QString>
#include <functional>

// The message as the report shows it: a full stop is appended unless the
// message is empty or its last character's code is at most that of '.'.
QString exceptionReportText(const QString &message);

// Shows the report: a message box titled "Lumbo Timer", error icon, one OK
// button (ui/MessageBox.h).
void reportException(const QString &message);

// Tests replace the message box to see what would be shown (receives the final text).
using ExceptionReporter = std::function<void(const QString &text)>;
void setExceptionReporter(ExceptionReporter reporter);

template <class Handler>
void guarded(Handler &&handler)
{
    try {
        handler();
    } catch (const Exception &e) {
        reportException(e.message());
    } catch (const std::exception &e) {
        reportException(QString::fromLocal8Bit(e.what()));
    }
}

// connect() for an event handler: the handler runs inside guarded(), so its
// error is reported and the program goes on. The signal's arguments are not passed.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connectGuarded(const Sender *sender, Signal signal, const QObject *context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler] { guarded(handler); });
}

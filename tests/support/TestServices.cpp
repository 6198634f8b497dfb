/*
 * Asks the helper of each needed service why it cannot be used and joins the non-empty answers, in
 * the order asked, into one message.
 */
#include "TestServices.h"

#include "PrivateBus.h"
#include "SinkCapture.h"

#include <QStringList>

QString missingTestServices(std::initializer_list<TestService> needed)
{
    QStringList missing;
    for (const TestService service : needed) {
        switch (service) {
        case TestService::AudioSink:
            if (const QString why = SinkCapture::unavailableReason(); !why.isEmpty())
                missing << QStringLiteral("the test audio sink is missing (%1)").arg(why);
            break;
        case TestService::PrivateBus:
            if (const QString why = PrivateBus::unavailableReason(); !why.isEmpty())
                missing << QStringLiteral("the private bus is missing (%1)").arg(why);
            break;
        }
    }
    // Joining an empty list gives an empty string, which requireTestServices takes as leave to
    // run.
    return missing.join(QStringLiteral("; "));
}

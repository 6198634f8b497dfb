#pragma once
// The services that scripts/with-test-services starts for the tests, and the
// one way a test skips when one of them is missing.

#include <QString>

#include <initializer_list>

enum class TestService {
    AudioSink,  // the test PulseAudio and its pipe sink (SinkCapture)
    PrivateBus, // the script that starts a private D-Bus (PrivateBus)
};

// Why the services named cannot be used here, one clause for each that is
// missing, each naming its service; an empty string when all of them can.
QString missingTestServices(std::initializer_list<TestService> needed);

// Skips the test function (in initTestCase: the whole test) unless every
// service named is there; the skip message says which one is missing and why.
// A macro, since only QSKIP in the test function itself ends that function;
// the test includes <QtTest> for it.
#define requireTestServices(...)                                                                                       \
    do {                                                                                                               \
        if (const QString missing = missingTestServices({__VA_ARGS__}); !missing.isEmpty())                            \
            QSKIP(qPrintable(missing));                                                                                \
    } while (false)

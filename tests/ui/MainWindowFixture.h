#pragma once
// A main window over a temporary options file, with recording stand-ins for
// the sound, the shutdown, the program start, the file dialog and the
// desktop notification.

#include "StandInServices.h"
#include "TemporaryOptionsFile.h"
#include "settings/UTypen.h"
#include "ui/ExceptionReport.h"
#include "ui/mainform.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class MainWindowFixture : public TemporaryOptionsFile, public StandInServices {
public:
    QStringList reports;
    std::unique_ptr<TFrmMain> window;

    MainWindowFixture()
    {
        setExceptionReporter([this](const QString &text) { reports << text; });
    }
    ~MainWindowFixture()
    {
        window.reset();
        setExceptionReporter({});
    }

    void writeOptions(const QByteArray &content) const { write(content); }
    QByteArray options() const { return read(); }
    TFrmMain &open()
    {
        window = std::make_unique<TFrmMain>(windowServices());
        return *window;
    }
};

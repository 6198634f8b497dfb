#pragma once
// A main window over a temporary options file, with recording stand-ins for
// the sound, the shutdown, the program start, the file dialog and the
// desktop notification.

#include "StandInServices.h"
#include "settings/UTypen.h"
#include "ui/ExceptionReport.h"
#include "ui/mainform.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class MainWindowFixture : public StandInServices {
public:
    QTemporaryDir dir;
    QStringList reports;
    std::unique_ptr<TFrmMain> window;

    MainWindowFixture()
    {
        OptionsFileName = dir.filePath("options.ini");
        setExceptionReporter([this](const QString &text) { reports << text; });
    }
    ~MainWindowFixture()
    {
        window.reset();
        setExceptionReporter({});
        OptionsFileName.clear();
    }

    void writeOptions(const QByteArray &content) const
    {
        QFile file(OptionsFileName);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
    QByteArray options() const
    {
        QFile file(OptionsFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TFrmMain &open()
    {
        window = std::make_unique<TFrmMain>(windowServices());
        return *window;
    }
};

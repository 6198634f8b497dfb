#pragma once
// Starting a program or opening a document with a parameter string, without
// waiting. One implementation file per operating system: ProgramStart_linux.cpp,
// ProgramStart_windows.cpp.

#include <QString>

// An executable is started directly with the parameters split into arguments
// as a shell splits words, but never handed to a shell; any other existing file
// or folder is opened with the desktop's default application. An empty or
// missing name fails silently. True when something was started.
bool startProgram(const QString &file, const QString &parameters);

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    virtual bool startProgram(const QString &file, const QString &parameters)
    {
        return ::startProgram(file, parameters);
    }
};

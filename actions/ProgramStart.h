#pragma once
// Starting a program or opening a document with a parameter string, without
// waiting. One class per operating system: ProgramStart_linux.cpp,
// ProgramStart_windows.cpp.

#include <QString>

#include <memory>

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // A program is started directly with the parameters split into arguments by
    // the Windows command-line rules, never handed to a shell; a web address or
    // another URL, any other file and any folder go to the desktop's default
    // application, without the parameters. A bare name is a program on the search
    // path, or else what the current folder holds by that name. An empty or
    // missing name fails silently. True when something was started; otherwise
    // why not, in German, in *why when given.
    virtual bool startProgram(const QString &file, const QString &parameters, QString *why = nullptr) = 0;
};

// The operating system's own.
std::unique_ptr<ProgramStarter> makeProgramStarter();

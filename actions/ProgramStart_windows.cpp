// Starting a program or opening a document on Windows: the shell's "open",
// which runs a program or opens a document with its associated program and
// returns without waiting. The parameter string goes to the started program as
// it is; no command interpreter is involved.

#include "actions/ProgramStart.h"

#include <windows.h>
#include <shellapi.h>

namespace {

class ShellProgramStarter final : public ProgramStarter {
public:
    bool startProgram(const QString &file, const QString &parameters, QString *why) override;
};

} // namespace

bool ShellProgramStarter::startProgram(const QString &file, const QString &parameters, QString *why)
{
    (void)why; // the shell's reasons are not put into words here
    if (file.isEmpty())
        return false;
    const auto *fileW = reinterpret_cast<const wchar_t *>(file.utf16());
    const auto *parametersW = reinterpret_cast<const wchar_t *>(parameters.utf16());
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", fileW, parametersW, nullptr, SW_SHOWNORMAL);
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

std::unique_ptr<ProgramStarter> makeProgramStarter()
{
    return std::make_unique<ShellProgramStarter>();
}

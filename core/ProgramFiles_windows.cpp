#include "core/ProgramFiles.h"

#include <QRandomGenerator>

#include <shlobj.h>
#include <string>
#include <windows.h>

QString userSettingsFolder()
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return QString();
    return QString::fromStdWString(std::wstring(path) + L"\\Lumbo Timer\\");
}

bool canReplaceFileIn(const QString &folder, const QString &name)
{
    // A folder's access rules are too many to read here: whether a new file
    // can be made there is tried with one that goes again as it is closed.
    const std::wstring probe = folder.toStdWString() + L'.' + name.toStdWString() + L".probe-"
        + std::to_wstring(QRandomGenerator::global()->generate());
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

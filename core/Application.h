#pragma once
// Start-up facts shared by the whole program.

#include <QString>

// "Lumbo Timer": taskbar text and caption of the error report.
QString applicationTitle();

// The executable's folder cut from a full path: everything up to and including
// the last separator ('/' on Linux; '\', '/' or ':' on Windows); empty when
// there is none.
QString extractFilePath(const QString &path);

#pragma once
// A program's parameter string split into its arguments by the Windows
// command-line rules, where a program gets one string and splits it itself.

#include <QString>
#include <QStringList>

QStringList splitWindowsCommandLine(const QString &parameters);

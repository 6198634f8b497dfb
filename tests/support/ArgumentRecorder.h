#pragma once
// A program that notes how it was started, for the tests that start one: a
// shell script that writes its working folder and then each argument, every
// one NUL-terminated, into its record file, and its environment, NUL-separated,
// into the record file's name + ".environment". The environment comes first;
// each file appears whole (written beside it, then renamed), so a test that
// sees the record may read both.

#include <QString>
#include <QStringList>

namespace ArgumentRecorder {

// Writes the script, executable for its owner.
bool write(const QString &scriptPath, const QString &recordPath);

// The working folder, then the arguments; empty while nothing is recorded.
QStringList read(const QString &recordPath);

// The arguments alone; empty while nothing is recorded.
QStringList readArguments(const QString &recordPath);

QString environmentPath(const QString &recordPath);

} // namespace ArgumentRecorder

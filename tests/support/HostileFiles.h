#pragma once
// Things that stand where a test expects a file and that no reader may trust.

#include <QString>

// Puts at path what kind names: "fifo" (opening it to read would wait for a
// writer), "folder", "dev-zero" and "dev-urandom" (links to those endless
// devices), "dangling" (a link to nothing), "loop" (a link to itself),
// "unreadable" (a file that grants nobody reading). False when it could not
// be made, or for an unknown kind.
bool makeHostileFile(const QString &path, const QString &kind);

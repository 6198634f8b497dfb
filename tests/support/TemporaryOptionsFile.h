#pragma once
// options.ini in a temporary folder of its own, named in OptionsFileName for
// as long as this lives, as the program names the one beside it. For tests,
// benchmarks and the screenshot taker, which must not touch a real one.

#include <QByteArray>
#include <QTemporaryDir>

class TemporaryOptionsFile {
public:
    TemporaryOptionsFile();
    ~TemporaryOptionsFile(); // OptionsFileName is empty again
    TemporaryOptionsFile(const TemporaryOptionsFile &) = delete;
    TemporaryOptionsFile &operator=(const TemporaryOptionsFile &) = delete;

    // Writes the file whole; false when it could not.
    bool write(const QByteArray &contents) const;
    // The file's bytes; empty when there is none.
    QByteArray read() const;

    QTemporaryDir dir;
};

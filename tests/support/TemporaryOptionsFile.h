#pragma once
// options.ini in a temporary folder of its own, named in OptionsFileName for
// as long as this lives, as the program names the one beside it. For tests,
// benchmarks and the screenshot taker, which must not touch a real one.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <utility>

struct TOptions;

// Each key of options.ini with its value in the record, as the file holds it
// ("0"/"1" for a flag), in the key table's order: a key added to the table
// cannot be missed by what is built on this.
QList<std::pair<QString, QString>> keyValues(const TOptions &options);

// The record with every key at its default, as a load without a file gives it.
TOptions optionsAtDefaults(const QString &defaultSoundFile);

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

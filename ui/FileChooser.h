#pragma once
// The open-file dialog behind the two "..." buttons. Both pickers share one
// dialog, which opens on the file and the filter confirmed last.

#include <QString>
#include <optional>

class QWidget;

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen file's full path, or nothing when the user cancels. The sound
    // picker: a name typed without a suffix gets ".wav".
    virtual std::optional<QString> chooseFile(QWidget *parent) = 0;
    // The same for the program picker, which takes a name as it is typed:
    // programs on Linux have no suffix.
    virtual std::optional<QString> chooseProgramFile(QWidget *parent) { return chooseFile(parent); }
};

class OpenFileDialog : public FileChooser {
public:
    static const QStringList &nameFilters();
    std::optional<QString> chooseFile(QWidget *parent) override;
    std::optional<QString> chooseProgramFile(QWidget *parent) override;

private:
    std::optional<QString> choose(QWidget *parent, const QString &defaultSuffix);

    QString m_lastFile;
    QString m_lastFilter;
};

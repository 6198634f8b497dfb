#pragma once
// The open-file dialog behind the two "..." buttons. Both pickers share one
// dialog, which opens on the file and the filter confirmed last.

#include <QString>
#include <optional>

class QWidget;

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen file's full path, or nothing when the user cancels.
    virtual std::optional<QString> chooseFile(QWidget *parent) = 0;
};

class OpenFileDialog : public FileChooser {
public:
    static const QStringList &nameFilters();
    std::optional<QString> chooseFile(QWidget *parent) override;

private:
    QString m_lastFile;
    QString m_lastFilter;
};

#include "ui/FileChooser.h"

#include <QFileDialog>

const QStringList &OpenFileDialog::nameFilters()
{
    static const QStringList filters = {
        QStringLiteral("WAVE-Dateien (*.wav)"),
        QStringLiteral("MP3-Dateien (*.mp3)"),
        QStringLiteral("WMA-Dateien (*.wma)"),
        QStringLiteral("Alle Dateien (*)"),
    };
    return filters;
}

std::optional<QString> OpenFileDialog::chooseFile(QWidget *parent)
{
    return choose(parent, QStringLiteral("wav"));
}

std::optional<QString> OpenFileDialog::chooseProgramFile(QWidget *parent)
{
    return choose(parent, QString());
}

std::optional<QString> OpenFileDialog::choose(QWidget *parent, const QString &defaultSuffix)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile); // path and file must exist
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters());
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setSizeGripEnabled(true);
    if (!m_lastFilter.isEmpty())
        dialog.selectNameFilter(m_lastFilter);
    if (!m_lastFile.isEmpty())
        dialog.selectFile(m_lastFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    m_lastFile = dialog.selectedFiles().constFirst();
    m_lastFilter = dialog.selectedNameFilter();
    return m_lastFile;
}

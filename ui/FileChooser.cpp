#include "ui/FileChooser.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace {

// The dialog speaks German whatever the desktop's language.
QLocale germanLocale()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

// Qt's file list writes sizes and dates in the desktop's formats ("12/17/26
// 3:29 PM" under an English desktop); this one writes them in German. Sorting
// stays the file list's own, by the values, not by these texts.
class GermanFileDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            return files->isDir(source) ? QString() : germanLocale().formattedDataSize(files->size(source));
        case DateColumn: return germanLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default: return QIdentityProxyModel::data(index, role);
        }
    }

private:
    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;
};

// Qt sizes the detail view's columns for English headers and sample values;
// the German ones ("Größe", "Änderungsdatum", "WAV-Audio") need more. So the
// size, type and date columns always fit their header and the values shown,
// and the name column takes the rest. When the dialog is about to be shown,
// it is widened where the columns need it.
class DetailColumnsFit : public QObject {
public:
    explicit DetailColumnsFit(QFileDialog *dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            m_dialog->removeEventFilter(this);
            fit();
        }
        return false;
    }

private:
    static constexpr int NameWidth = 250;

    void fit()
    {
        auto *view = m_dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view)
            return;
        QHeaderView *header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        // Typical values, as the folder's files arrive only after the dialog is shown.
        const QFontMetrics metrics = view->fontMetrics();
        const QLocale locale = germanLocale();
        const QStringList samples = {
            locale.formattedDataSize(999 * 1024 + 900),
            QStringLiteral("Windows-Media-Audio"),
            locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59)), QLocale::ShortFormat),
        };
        int needed = NameWidth + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();
        for (int i = 1; i < header->count(); ++i) {
            header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
            if (header->isSectionHidden(i))
                continue;
            int sample = 0;
            if (i - 1 < samples.size())
                sample = metrics.horizontalAdvance(samples[i - 1]) + 2 * metrics.averageCharWidth();
            needed += std::max(header->sectionSizeHint(i), sample);
        }
        const int missing = needed - view->width();
        if (missing <= 0)
            return;
        // Only the size: the dialog is then placed as every dialog is,
        // centred over its window. A move here, before that, would pin it
        // to the screen's corner.
        int width = m_dialog->width() + missing;
        if (const QScreen *screen = m_dialog->screen())
            width = std::min(width, screen->availableGeometry().width());
        m_dialog->resize(width, m_dialog->height());
    }

    QFileDialog *m_dialog;
};

} // namespace

const QStringList &OpenFileDialog::nameFilters()
{
    // The patterns select the files; the list shows only the names before them.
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
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setProxyModel(new GermanFileDetails(&dialog));
    new DetailColumnsFit(&dialog);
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

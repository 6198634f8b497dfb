#include "ui/FileChooser.h"

#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace {

// Qt sizes the detail view's columns for English headers and sample values;
// the German headers ("Größe", "Änderungsdatum") need more. When the dialog
// is first shown, every column is widened to its header where needed, and
// the dialog as far as the columns need, so none of them is cut off.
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
    void fit()
    {
        auto *view = m_dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!view)
            return;
        QHeaderView *header = view->header();
        int columns = 0;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
            columns += header->sectionSize(i);
        }
        // Room for a vertical scroll bar, which a long folder shows.
        const int needed = columns + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();
        const int missing = needed - view->width();
        if (missing <= 0)
            return;
        // Grows on both sides, so the dialog stays where it was placed, but
        // never past the screen's edges.
        QRect wider = m_dialog->geometry().adjusted(-missing / 2, 0, missing - missing / 2, 0);
        if (const QScreen *screen = m_dialog->screen()) {
            const QRect available = screen->availableGeometry();
            wider.moveLeft(std::max(available.left(), std::min(wider.left(), available.right() + 1 - wider.width())));
        }
        m_dialog->setGeometry(wider);
    }

    QFileDialog *m_dialog;
};

} // namespace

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
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile); // path and file must exist
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters());
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    dialog.setSizeGripEnabled(true);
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

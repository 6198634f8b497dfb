#include "ui/UInfos.h"

#include "core/ProgramFiles.h"
#include "ui/Fonts.h"
#include "ui/InfoText.h"

#include <QKeyEvent>

TFrmHelp::TFrmHelp(QWidget *parent) : TFrmHelp(infoTextFolder(), parent)
{ }

TFrmHelp::TFrmHelp(const QString &folder, QWidget *parent) : InfoDialog(CentreOn::Desktop, parent), m_folder(folder)
{
    setupUi(this);
    applyDesignFonts(this);
    MeInfos->installEventFilter(this);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmHelp::FormShow()
{
    const QString text = loadInfoText(m_folder + infoFileName());
    // Word wrapping stalls on a giant word; such a text wraps anywhere instead.
    MeInfos->setWordWrapMode(longestUnbrokenRun(text) > UnbrokenRunLimit ? QTextOption::WrapAnywhere
                                                                         : QTextOption::WrapAtWordBoundaryOrAnywhere);
    MeInfos->setPlainText(text);
}

QWidget *TFrmHelp::prepareShowing()
{
    FormShow();
    return MeInfos;
}

bool TFrmHelp::eventFilter(QObject *watched, QEvent *event)
{
    // The text keeps Enter and Escape for itself, so they close nothing while
    // it has the focus; the user reaches OK with Tab or the mouse.
    if (watched == MeInfos && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

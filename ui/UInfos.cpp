#include "ui/UInfos.h"

#include "core/Application.h"
#include "ui/AccessibleNames.h"
#include "ui/Fonts.h"
#include "ui/Placement.h"
#include "ui/InfoText.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

TFrmHelp::TFrmHelp(QWidget *parent) : TFrmHelp(executableFolder(), parent)
{ }

TFrmHelp::TFrmHelp(const QString &folder, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_folder(folder)
{
    setObjectName(QStringLiteral("FrmHelp"));
    setWindowTitle(QStringLiteral("Infos"));
    setFont(windowFont());
    setFixedSize(576, 461);

    MeInfos = new QPlainTextEdit(this);
    MeInfos->setObjectName(QStringLiteral("MeInfos"));
    MeInfos->setGeometry(16, 16, 545, 393);
    MeInfos->setFont(monospaceFont(13));
    MeInfos->setReadOnly(true);
    // Read-only, yet the user can still select and copy with mouse and keyboard.
    MeInfos->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    MeInfos->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MeInfos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MeInfos->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MeInfos->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    MeInfos->setTabChangesFocus(true);
    MeInfos->setPlainText(QStringLiteral("MeInfos")); // replaced before it is ever seen
    MeInfos->installEventFilter(this);

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setGeometry(251, 424, 75, 25);
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(MeInfos, BtnOk);
    applyAccessibleNames(this);
}

void TFrmHelp::FormShow()
{
    const QString text = loadInfoText(m_folder + infoFileName());
    // Word wrapping stalls on a giant word; such a text wraps anywhere instead.
    MeInfos->setWordWrapMode(longestUnbrokenRun(text) > UnbrokenRunLimit ? QTextOption::WrapAnywhere
                                                                         : QTextOption::WrapAtWordBoundaryOrAnywhere);
    MeInfos->setPlainText(text);
}

void TFrmHelp::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        FormShow();
        if (!m_placed) {
            // Centred on the desktop the first time; afterwards it stays where
            // the user left it.
            centreWindow(this, CentreOn::Desktop);
            m_placed = true;
        }
        MeInfos->setFocus();
    }
    QDialog::showEvent(event);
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

void TFrmHelp::keyPressEvent(QKeyEvent *event)
{
    // No button cancels this window: Escape does nothing, only OK closes it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

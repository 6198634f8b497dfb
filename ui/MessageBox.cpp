#include "ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLayout>
#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

namespace {

// A title bar's icon and its minimise, maximise and close buttons, with the
// padding between them, as window managers' themes draw them at 96 dpi.
constexpr int TitleBarControls = 4 * 24 + 16;

} // namespace

ProgramMessageBox::ProgramMessageBox(Icon icon, const QString &title, const QString &text, QWidget *parent)
    : QMessageBox(icon, title, QString(), QMessageBox::NoButton, parent)
{
    setTextFormat(Qt::PlainText); // the text may quote what the user typed
    setText(text);
    // A button of our own: the standard one carries an icon under some styles.
    QPushButton *ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    setDefaultButton(ok);
    setEscapeButton(ok);
}

int ProgramMessageBox::titleBarWidth() const
{
    // Title bars use the desktop's font, in bold, and never a smaller one than the windows'.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const int titleWidth = std::max(QFontMetrics(font).horizontalAdvance(windowTitle()),
                                    QFontMetrics(this->font()).horizontalAdvance(windowTitle()) * 6 / 5);
    return titleWidth + TitleBarControls;
}

void ProgramMessageBox::showEvent(QShowEvent *event)
{
    // The box sizes itself to its layout whenever that changes; the row of
    // buttons, which spans the box, keeps the width for the title.
    auto *buttons = findChild<QDialogButtonBox *>();
    if (buttons && needsRoomForTitle()) {
        const QMargins margins = layout()->contentsMargins();
        buttons->setMinimumWidth(titleBarWidth() - margins.left() - margins.right());
    }
    QMessageBox::showEvent(event); // sizes the box to its text
}

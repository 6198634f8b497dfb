#include "ui/InformationBox.h"

#include "ui/InfoText.h"
#include "ui/Placement.h"
#include "ui/WindowAttention.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <cmath>

namespace {

QRect availableArea(const QWidget *box)
{
    const QWidget *parent = box->parentWidget();
    const QScreen *screen = parent ? parent->screen() : box->screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Room the box gives its text at most; the rest of the screen goes to the
// title bar, the margins, the icon and the button.
QSize textRoom(const QRect &area)
{
    return QSize(qMin(area.width() - 160, 800), area.height() * 3 / 5);
}

// How many lines the text takes at the given width, estimated from the
// average character width: measuring a text of megabytes would take seconds.
qint64 estimatedLines(const QString &text, const QFontMetrics &metrics, int width)
{
    const double charactersPerLine = qMax(1.0, double(width) / qMax(1, metrics.averageCharWidth()));
    qint64 lines = 0;
    qsizetype paragraphStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n') {
            lines += qMax<qint64>(1, qint64(std::ceil((i - paragraphStart) / charactersPerLine)));
            paragraphStart = i + 1;
        }
    }
    return lines;
}

} // namespace

InformationBox::InformationBox(const QString &text, QWidget *parent)
    : ProgramMessageBox(QMessageBox::Information, QStringLiteral("Informationen"), text, parent)
{
    setObjectName(QStringLiteral("Informationen"));

    auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(layout());
    if (!label || !grid)
        return;
    const QSize room = textRoom(availableArea(this));
    const QFontMetrics metrics = label->fontMetrics();
    if (estimatedLines(text, metrics, room.width()) * metrics.lineSpacing() <= room.height())
        return; // the box as every message box is

    // Too long for the screen: the whole text in a part that scrolls, in the
    // label's place. The label keeps the text (text() and screen readers).
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(label);
    label->hide();
    m_scrollingText = new QPlainTextEdit(this);
    m_scrollingText->setObjectName(QStringLiteral("InformationenText"));
    m_scrollingText->setFrameShape(QFrame::NoFrame);
    m_scrollingText->setReadOnly(true);
    m_scrollingText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_scrollingText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Word wrapping stalls on a giant word; such a text wraps anywhere instead.
    m_scrollingText->setWordWrapMode(longestUnbrokenRun(text) > UnbrokenRunLimit
                                         ? QTextOption::WrapAnywhere
                                         : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_scrollingText->setFocusPolicy(Qt::NoFocus); // Enter and Escape stay with the box
    QPalette palette = m_scrollingText->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    m_scrollingText->setPalette(palette);
    m_scrollingText->setPlainText(text);
    grid->addWidget(m_scrollingText, row, column, rowSpan, columnSpan);
}

void InformationBox::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        m_shown.start();
        // Keys go to the focused button first, so every part of the box is watched.
        installEventFilter(this);
        for (QWidget *part : findChildren<QWidget *>())
            part->installEventFilter(this);
    }
    ProgramMessageBox::showEvent(event); // sizes the box to its text and title
    if (m_scrollingText) {
        const QRect area = availableArea(this);
        const QSize room = textRoom(area);
        // What the box needs beside the text: margins, icon, spacing, the button.
        const QSize others = layout()->totalMinimumSize() - m_scrollingText->minimumSizeHint();
        setFixedSize(qMin(area.width(), room.width() + qMax(0, others.width())),
                     qMin(area.height(), room.height() + qMax(0, others.height())));
    }
    centreWindow(this, CentreOn::AvailableScreen);
}

bool InformationBox::eventFilter(QObject *watched, QEvent *event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (key && (!m_shown.isValid() || m_shown.elapsed() < KeyGuardMs))
        return true;
    return ProgramMessageBox::eventFilter(watched, event);
}

InformationForWindow::InformationForWindow(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

void InformationForWindow::show(const QString &text)
{
    if (m_window->isVisible() && !isActiveWindowNow(m_window)) {
        m_waiting = text;
        return;
    }
    m_waiting.reset();
    showNow(text);
}

void InformationForWindow::showNow(const QString &text)
{
    InformationBox box(text, m_window);
    box.exec();
}

bool InformationForWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::ActivationChange && m_window->isActiveWindow() && m_waiting) {
        // Outside the activation's handling: the box runs a loop of its own.
        QTimer::singleShot(0, this, [this] {
            if (const std::optional<QString> text = std::exchange(m_waiting, std::nullopt))
                showNow(*text);
        });
    }
    return QObject::eventFilter(watched, event);
}

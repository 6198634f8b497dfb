#include "ui/InformationBox.h"

#include "ui/Placement.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>

#include <limits>

namespace {

QRect availableArea(const QWidget *box)
{
    const QWidget *parent = box->parentWidget();
    const QScreen *screen = parent ? parent->screen() : box->screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Room the box leaves for its text: the rest goes to the title bar, the
// margins, the icon's column and the button.
int textWidthLimit(const QRect &area)
{
    return qMin(area.width() - 160, 800);
}
int textHeightLimit(const QRect &area)
{
    return area.height() * 3 / 5;
}

} // namespace

InformationBox::InformationBox(const QString &text, QWidget *parent)
    : QMessageBox(QMessageBox::Information, QStringLiteral("Informationen"), QString(), QMessageBox::NoButton,
                  parent)
{
    setObjectName(QStringLiteral("Informationen"));
    setTextFormat(Qt::PlainText);
    setText(text);
    QPushButton *ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    setDefaultButton(ok);
    setEscapeButton(ok);

    auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(layout());
    if (!label || !grid)
        return;
    const QRect area = availableArea(this);
    const QRect needed = label->fontMetrics().boundingRect(
        QRect(0, 0, textWidthLimit(area), std::numeric_limits<int>::max() / 2),
        Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    if (needed.height() <= textHeightLimit(area))
        return; // the box as every message box is

    // Too long for the screen: the same label, in a part that scrolls.
    const int index = grid->indexOf(label);
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(label);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("InformationenText"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollArea->setWidget(label);
    grid->addWidget(m_scrollArea, row, column, rowSpan, columnSpan);
}

QSize InformationBox::scrollingBoxSize() const
{
    const QRect area = availableArea(this);
    const int textWidth = textWidthLimit(area);
    const int textHeight = textHeightLimit(area);
    // What the box needs beside the text: margins, icon, spacing, the button.
    const QSize others = layout()->totalMinimumSize() - m_scrollArea->minimumSizeHint();
    return QSize(qMin(area.width(), textWidth + m_scrollArea->verticalScrollBar()->sizeHint().width()
                                        + qMax(0, others.width())),
                 qMin(area.height(), textHeight + qMax(0, others.height())));
}

void InformationBox::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event); // sizes the box to its text
    if (m_scrollArea)
        setFixedSize(scrollingBoxSize());
    centreWindow(this, CentreOn::AvailableScreen);
}

#include "ui/UAbout.h"

#include "BuildConfig.h"
#include "ui/AccessibleNames.h"
#include "ui/Fonts.h"
#include "ui/Placement.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace {

const QColor LinkColor(0, 0, 255);      // at rest
const QColor LinkHoverColor(255, 0, 0); // under the mouse

QLabel *makeLabel(QWidget *parent, const char *name, int left, int top, const QString &text, const QFont &font)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setText(text);
    label->move(left, top);
    label->adjustSize(); // labels fit their text
    return label;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QFont linkFont()
{
    QFont font = windowFont(11, true);
    font.setUnderline(true);
    return font;
}

// The heading was designed in a very narrow typeface; the stand-in is wider,
// so it is narrowed until the heading keeps its designed width.
QFont narrowedToWidth(QFont font, const QString &text, int width)
{
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    if (natural > width) {
        const int stretch = font.stretch() > 0 ? font.stretch() : int(QFont::Unstretched);
        font.setStretch(std::max(1, stretch * width / natural));
    }
    return font;
}

QString firstName()
{
    return QString::fromUtf8(LUMBO_GREETING_NAME);
}

} // namespace

const char *const TFrmAbout::HintProperty = "Hint";

TFrmAbout::TFrmAbout(QWidget *parent, LinkOpener &opener)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_opener(opener)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFont(windowFont());
    setFixedSize(263, 312);

    const QString heading = QStringLiteral("Lumbo Timer:");
    Label1 = makeLabel(this, "Label1", 39, 16, heading, narrowedToWidth(headingFont(37), heading, 185));
    setTextColor(Label1, QColor(0, 0, 128));

    GroupBox1 = new QGroupBox(QStringLiteral("Infos"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(15, 72, 233, 185);
    GroupBox1->setFocusPolicy(Qt::NoFocus);

    const QFont plain = windowFont();
    const QFont bold = windowFont(11, true);
    Label2 = makeLabel(GroupBox1, "Label2", 24, 40, QStringLiteral("Version:"), plain);
    Label3 = makeLabel(GroupBox1, "Label3", 24, 72, QStringLiteral("Autor:"), plain);
    Label4 = makeLabel(GroupBox1, "Label4", 24, 96, QStringLiteral("E-Mail:"), plain);
    Label5 = makeLabel(GroupBox1, "Label5", 24, 120, QStringLiteral("Internet:"), plain);
    LaVersion = makeLabel(GroupBox1, "LaVersion", 104, 40, QStringLiteral("2005-02-22a"), bold);
    Label8 = makeLabel(GroupBox1, "Label8", 104, 72, QString::fromUtf8(LUMBO_AUTHOR_NAME), bold);

    const QString mail = QString::fromUtf8(LUMBO_MAKER_EMAIL);
    const QString host = QString::fromUtf8(LUMBO_MAKER_HOST);
    LaMail = makeLabel(GroupBox1, "LaMail", 104, 96, mail, linkFont());
    LaMail->setProperty(HintProperty, QStringLiteral("mailto:") + mail + QStringLiteral("?subject=Lumbo Timer"));
    LaInternet = makeLabel(GroupBox1, "LaInternet", 104, 120, host, linkFont());
    LaInternet->setProperty(HintProperty, QStringLiteral("http://") + host);
    for (QLabel *link : {LaMail, LaInternet}) {
        setTextColor(link, LinkColor);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }

    Label6 = makeLabel(GroupBox1, "Label6", 77, 160, QStringLiteral("Greetings to ") + firstName(), plain);
    setTextColor(Label6, QColor(128, 128, 128));

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(94, 272, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    applyAccessibleNames(this);
    FormCreate();
}

void TFrmAbout::FormCreate()
{
    LaVersion->setText(QStringLiteral("2005-06-27a"));
    LaVersion->adjustSize();
}

void TFrmAbout::LaEmailClick(QObject *Sender)
{
    auto *label = qobject_cast<QLabel *>(Sender);
    if (!label)
        return;
    m_opener.openLink(label->property(HintProperty).toString());
}

void TFrmAbout::LaEmailMouseEnter(QObject *Sender)
{
    if (auto *label = qobject_cast<QLabel *>(Sender))
        setTextColor(label, LinkHoverColor);
}

void TFrmAbout::LaEmailMouseLeave(QObject *Sender)
{
    if (auto *label = qobject_cast<QLabel *>(Sender))
        setTextColor(label, LinkColor);
}

bool TFrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LaMail || watched == LaInternet) {
        switch (event->type()) {
        case QEvent::Enter: LaEmailMouseEnter(watched); break;
        case QEvent::Leave: LaEmailMouseLeave(watched); break;
        case QEvent::MouseButtonRelease: {
            // A click: pressed and released on the link with the left button.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const auto *label = static_cast<QWidget *>(watched);
            if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint()))
                LaEmailClick(watched);
            break;
        }
        case QEvent::ToolTip: return true; // the target is no tool-tip
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmAbout::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        if (!m_placed) {
            // Centred on the screen the first time; afterwards it stays where
            // the user left it.
            centreWindow(this, CentreOn::Screen);
            m_placed = true;
        }
        Button1->setFocus();
    }
    QDialog::showEvent(event);
}

void TFrmAbout::keyPressEvent(QKeyEvent *event)
{
    // No button cancels this window: Escape does nothing, only OK closes it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

#include "ui/UAbout.h"

#include "BuildConfig.h"
#include "ui/ClassicLook.h"
#include "ui/Fonts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>

#include <algorithm>

namespace {

const QColor LinkColor(0, 0, 255);      // at rest
const QColor LinkHoverColor(255, 0, 0); // under the mouse

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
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

} // namespace

const char *const TFrmAbout::HintProperty = "Hint";

TFrmAbout::TFrmAbout(QWidget *parent, LinkOpener &opener) : InfoDialog(CentreOn::Screen, parent), m_opener(opener)
{
    setupUi(this);
    applyDesignFonts(this);
    // The caption in the frame line, as in the main window. Made after the
    // controls, so it outlives them.
    auto *look = new ClassicLookStyle;
    look->setParent(this);
    GroupBox1->setStyle(look);
    QFont heading = Label1->font();
    heading.setStretch(QFont::Condensed);
    Label1->setFont(narrowedToWidth(heading, Label1->text(), Label1->width()));

    // What the build settings name: the author, the maker's addresses, the greeting.
    Label8->setText(QString::fromUtf8(LUMBO_AUTHOR_NAME));
    const QString mail = QString::fromUtf8(LUMBO_MAKER_EMAIL);
    const QString host = QString::fromUtf8(LUMBO_MAKER_HOST);
    LaMail->setText(mail);
    LaMail->setProperty(HintProperty, QStringLiteral("mailto:") + mail + QStringLiteral("?subject=Lumbo Timer"));
    LaInternet->setText(host);
    LaInternet->setProperty(HintProperty, QStringLiteral("http://") + host);
    Label6->setText(Label6->text() + QLatin1Char(' ') + QString::fromUtf8(LUMBO_GREETING_NAME));
    for (QLabel *link : {LaMail, LaInternet})
        link->installEventFilter(this);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
    for (QLabel *label : findChildren<QLabel *>())
        label->adjustSize(); // labels fit their text
}

void TFrmAbout::FormCreate()
{
    LaVersion->setText(QStringLiteral("2005-06-27a"));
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

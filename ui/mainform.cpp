#include "ui/mainform.h"

#include "actions/DesktopNotification.h"
#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutput.h"
#include "ui/WindowAttention.h"
#include "core/Application.h"
#include "core/StrToInt.h"
#include "ui/ExceptionReport.h"
#include "settings/UFile.h"
#include "ui/AccessibleNames.h"
#include "ui/AssetImage.h"
#include "ui/ClassicLook.h"
#include "ui/FileChooser.h"
#include "ui/Fonts.h"
#include "ui/InformationBox.h"
#include "ui/Placement.h"
#include "ui/TimeEditLimit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <limits>

TFrmMain *FrmMain = nullptr;

namespace {

const QString kDesignCaption = QStringLiteral("Lumbo Timer");
const QString kRunCaption = QStringLiteral("qd7 - Timer [2005-06-27a]");
constexpr int kClientWidth = 571;
constexpr int kClientHeight = 419;

template <class W>
W *place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    // Only the enabled look: a disabled control keeps the style's greyed text.
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::Text, colour);
        palette.setColor(group, QPalette::ButtonText, colour);
    }
    widget->setPalette(palette);
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, int left, int top)
{
    auto *label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    place(label, name, left, top, 0, 0);
    label->adjustSize(); // labels size themselves to their caption
    return label;
}

QCheckBox *makeCheckBox(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
                        int height, bool checked)
{
    auto *box = place(new QCheckBox(caption, parent), name, left, top, width, height);
    box->setChecked(checked);
    return box;
}

QLineEdit *makeEdit(QWidget *parent, const char *name, const QString &text, int left, int top, int width, int height)
{
    auto *edit = place(new QLineEdit(text, parent), name, left, top, width, height);
    edit->setCursorPosition(0);
    return edit;
}

} // namespace

TFrmMain::TFrmMain(const MainWindowServices &services, QWidget *parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services), m_countdown(*this, this)
{
    FrmMain = this;
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(kDesignCaption);
    setFont(windowFont());
    buildControls();
    buildMenu();
    applyAccessibleNames(this);
    connect(&m_countdown, &Countdown::failed, this, [](const QString &message) { reportException(message); });
    // A sound that fails only after the expiry's steps went on is reported like any other error.
    if (m_services.sound)
        m_services.sound->setLateFailureHandler([](const QString &message) { reportException(message); });
    guarded([this] { FormCreate(); });
}

TFrmMain::~TFrmMain()
{
    if (FrmMain == this)
        FrmMain = nullptr;
}

void TFrmMain::setInfoWindows(QDialog *about, QDialog *help)
{
    m_about = about;
    m_help = help;
}

void TFrmMain::setInfoWindowMakers(WindowMaker makeAbout, WindowMaker makeHelp)
{
    m_makeAbout = std::move(makeAbout);
    m_makeHelp = std::move(makeHelp);
}

QDialog *TFrmMain::aboutWindow()
{
    if (!m_about && m_makeAbout) {
        m_about = m_makeAbout();
        m_makeAbout = nullptr;
    }
    return m_about;
}

QDialog *TFrmMain::helpWindow()
{
    if (!m_help && m_makeHelp) {
        aboutWindow(); // the windows come into being in their fixed order
        m_help = m_makeHelp();
        m_makeHelp = nullptr;
    }
    return m_help;
}

QString TFrmMain::defaultSoundFile()
{
    return executableFolder() + QStringLiteral("gong.wav");
}

void TFrmMain::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize); // not resizable, no maximise

    const QFont editFont = windowFont(11);
    const QColor black(Qt::black);

    GrAktion = place(new QGroupBox(QStringLiteral("Aktion, wenn Timer abgelaufen ist"), client), "GrAktion", 152, 8,
                     409, 265);
    ChkSoundAbspielen = makeCheckBox(GrAktion, "ChkSoundAbspielen", QStringLiteral("Sound abspielen"), 16, 24, 113, 17,
                                     true);
    EdSoundAbspielen = makeEdit(GrAktion, "EdSoundAbspielen", QStringLiteral("gong.wav"), 24, 44, 321, 21);
    BtnSoundAbspielen = place(new QPushButton(QStringLiteral("..."), GrAktion), "BtnSoundAbspielen", 352, 44, 41, 21);
    ChkNeustarten = makeCheckBox(GrAktion, "ChkNeustarten", QStringLiteral("Rechner neustarten"), 16, 80, 121, 17,
                                 false);
    ChkHerunterfahren = makeCheckBox(GrAktion, "ChkHerunterfahren", QStringLiteral("Rechner herunterfahren"), 168, 80,
                                     145, 17, false);
    ChkProgrammStarten = makeCheckBox(GrAktion, "ChkProgrammStarten", QStringLiteral("Programm Starten"), 16, 112, 121,
                                      17, false);
    LaName = makeLabel(GrAktion, "LaName", QStringLiteral("Name:"), 48, 132);
    EdProgramm = makeEdit(GrAktion, "EdProgramm", QString(), 104, 132, 241, 21);
    BtnProgStarten = place(new QPushButton(QStringLiteral("..."), GrAktion), "BtnProgStarten", 352, 132, 41, 21);
    LaParameter = makeLabel(GrAktion, "LaParameter", QStringLiteral("Parameter:"), 48, 160);
    EdParameter = makeEdit(GrAktion, "EdParameter", QString(), 104, 160, 241, 21);
    ChkTextAusgeben = makeCheckBox(GrAktion, "ChkTextAusgeben", QStringLiteral("Text Ausgeben"), 16, 200, 97, 17,
                                   false);
    EdText = makeEdit(GrAktion, "EdText", QStringLiteral("Der Counter ist abgelaufen!!!"), 24, 224, 369, 21);
    // A pasted text is kept whole for the message (the options file keeps its start).
    EdText->setMaxLength(std::numeric_limits<int>::max());

    GrZeit = place(new QGroupBox(QStringLiteral("Zeit"), client), "GrZeit", 152, 280, 273, 81);
    LaStunden = makeLabel(GrZeit, "LaStunden", QStringLiteral("Stunden:"), 16, 24);
    EdStunden = makeEdit(GrZeit, "EdStunden", QStringLiteral("0"), 16, 40, 65, 21);
    LaMinuten = makeLabel(GrZeit, "LaMinuten", QStringLiteral("Minuten"), 104, 24);
    EdMinuten = makeEdit(GrZeit, "EdMinuten", QStringLiteral("20"), 104, 40, 65, 21);
    LaSekunden = makeLabel(GrZeit, "LaSekunden", QStringLiteral("Sekunden"), 192, 24);
    EdSekunden = makeEdit(GrZeit, "EdSekunden", QStringLiteral("0"), 192, 40, 65, 21);
    for (QLineEdit *edit : {EdStunden, EdMinuten, EdSekunden})
        edit->setValidator(new TimeEditLimit(edit));

    for (QWidget *w : std::initializer_list<QWidget *>{EdSoundAbspielen, EdProgramm, EdText, LaStunden, EdStunden,
                                                       LaMinuten, EdMinuten, LaSekunden, EdSekunden}) {
        w->setFont(editFont);
        setTextColour(w, black);
    }

    BtnStop = place(new QPushButton(QStringLiteral("Pause"), client), "BtnStop", 464, 304, 97, 25);
    BtnStop->setFont(windowFont(11));
    setTextColour(BtnStop, Qt::red);
    BtnStop->setEnabled(false);

    BtnStart = place(new QPushButton(QStringLiteral("START"), client), "BtnStart", 464, 336, 97, 25);
    BtnStart->setFont(windowFont(11, true));
    BtnStart->setIcon(QIcon(assetPixmap(QStringLiteral(":/ui/start-glyph.png"), "PNG")));
    BtnStart->setIconSize(QSize(15, 15));
    BtnStart->setDefault(true);

    LaZeit = place(new QLabel(QStringLiteral("0 Std - 0 Min - 0 Sek"), client), "LaZeit", 72, 376, 425, 29);
    LaZeit->setTextFormat(Qt::PlainText);
    LaZeit->setAlignment(Qt::AlignCenter);
    LaZeit->setFont(windowFont(24, true));
    setTextColour(LaZeit, Qt::red);

    ScrollBox1 = place(new QFrame(client), "ScrollBox1", 10, 8, 133, 353);
    ScrollBox1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ScrollBox1->setLineWidth(2);
    // The picture is as tall as the box; the box's inside, within its border,
    // clips the bottom rows as a scroll box without scroll bars does.
    auto *scrollBoxInside = new QWidget(ScrollBox1);
    scrollBoxInside->setGeometry(ScrollBox1->contentsRect());
    Image1 = place(new QLabel(scrollBoxInside), "Image1", 0, 0, 129, 353);
    Image1->setAlignment(Qt::AlignCenter);
    QPixmap banner = assetPixmap(QStringLiteral(":/ui/banner.png"), "PNG");
    const QSizeF bannerSize = banner.deviceIndependentSize(); // the @2x picture counts at half
    if (bannerSize.width() > Image1->width() || bannerSize.height() > Image1->height()) {
        const qreal ratio = banner.devicePixelRatio();
        banner = banner.scaled(Image1->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        banner.setDevicePixelRatio(ratio);
    }
    Image1->setPixmap(banner);

    // Tab sequence across both group boxes and the two buttons.
    const QList<QWidget *> tabOrder = {ChkSoundAbspielen,
                                       EdSoundAbspielen,
                                       BtnSoundAbspielen,
                                       ChkNeustarten,
                                       ChkHerunterfahren,
                                       ChkProgrammStarten,
                                       EdProgramm,
                                       BtnProgStarten,
                                       EdParameter,
                                       ChkTextAusgeben,
                                       EdText,
                                       EdStunden,
                                       EdMinuten,
                                       EdSekunden,
                                       BtnStop,
                                       BtnStart};
    for (qsizetype i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
    for (QWidget *w :
         {static_cast<QWidget *>(GrAktion), static_cast<QWidget *>(GrZeit), static_cast<QWidget *>(ScrollBox1)})
        w->setFocusPolicy(Qt::NoFocus);

    // Every change of an input, by the user or the program, saves the options.
    for (QLineEdit *edit : {EdSoundAbspielen, EdProgramm, EdParameter, EdText, EdStunden, EdMinuten, EdSekunden})
        connectGuarded(edit, &QLineEdit::textChanged, this, [this] { InputChange(); });
    for (QCheckBox *box : {ChkSoundAbspielen, ChkNeustarten, ChkHerunterfahren, ChkProgrammStarten, ChkTextAusgeben})
        connectGuarded(box, &QCheckBox::toggled, this, [this] { InputChange(); });

    connectGuarded(BtnSoundAbspielen, &QPushButton::clicked, this, [this] { BtnSoundAbspielenClick(); });
    connectGuarded(BtnProgStarten, &QPushButton::clicked, this, [this] { BtnProgStartenClick(); });
    connectGuarded(BtnStart, &QPushButton::clicked, this, [this] { BtnStartClick(); });
    connectGuarded(BtnStop, &QPushButton::clicked, this, [this] { BtnStopClick(); });

    // A right click on the free areas, the display or the picture stops the sound.
    for (QWidget *w : {client, static_cast<QWidget *>(LaZeit), static_cast<QWidget *>(GrZeit),
                       static_cast<QWidget *>(GrAktion), static_cast<QWidget *>(Image1)})
        w->installEventFilter(this);

    ChkSoundAbspielen->setFocus(); // first of the tab sequence
}

void TFrmMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MeMain"));

    Programm1 = bar->addMenu(QStringLiteral("&Programm"));
    Programm1->setObjectName(QStringLiteral("Programm1"));
    Programm1->setSeparatorsCollapsible(false);
    Optionen1 = Programm1->addAction(QStringLiteral("&Optionen"));
    Optionen1->setObjectName(QStringLiteral("Optionen1"));
    Optionen1->setEnabled(false);
    Optionen1->setVisible(false);
    Programm1->addSeparator()->setObjectName(QStringLiteral("N2"));
    Beenden1 = Programm1->addAction(QStringLiteral("&Beenden..."));
    Beenden1->setObjectName(QStringLiteral("Beenden1"));
    Programm1->setDefaultAction(Beenden1); // shown in bold
    connect(Beenden1, &QAction::triggered, this, [this] { close(); });

    Hilfe1 = bar->addMenu(QStringLiteral("&Hilfe"));
    Hilfe1->setObjectName(QStringLiteral("Hilfe1"));
    Changelog1 = Hilfe1->addAction(QStringLiteral("&Infos"));
    Changelog1->setObjectName(QStringLiteral("Changelog1"));
    Hilfe1->addSeparator()->setObjectName(QStringLiteral("N1"));
    About1 = Hilfe1->addAction(QStringLiteral("&About"));
    About1->setObjectName(QStringLiteral("About1"));
    connectGuarded(Changelog1, &QAction::triggered, this, [this] {
        if (QDialog *help = helpWindow())
            help->exec();
    });
    connectGuarded(About1, &QAction::triggered, this, [this] {
        if (QDialog *about = aboutWindow())
            about->exec();
    });

    // Captions in the group boxes' frame lines, and a visible separator line
    // at the top of "Programm". Made after the controls, so it outlives them.
    auto *look = new ClassicLookStyle;
    look->setParent(this);
    for (QWidget *w : std::initializer_list<QWidget *>{GrAktion, GrZeit, Programm1, Hilfe1})
        w->setStyle(look);
}

void TFrmMain::FormCreate()
{
    setWindowTitle(kRunCaption);
    TOptions options;
    LoadOptions(OptionsFileName, defaultSoundFile(), options);

    // Showing the loaded values changes the inputs one after the other. Saving
    // at each change would write files that mix loaded values with the inputs'
    // initial ones, and a program ended half-way would leave the user's
    // settings lost. So the file is saved once, after all values are shown, if
    // any input changed. If it cannot be written, every loaded value is still
    // shown and the inputs enabled, and the write error is reported once.
    m_showingLoadedOptions = true;
    m_loadedOptionsChangedInputs = false;
    SetOptions(options);
    m_showingLoadedOptions = false;
    QString saveError;
    if (m_loadedOptionsChangedInputs) {
        try {
            InputChange();
        } catch (const EIniFileException &e) {
            saveError = e.message();
        }
    }
    EnableInputs(true);
    if (!saveError.isEmpty())
        throw EIniFileException(saveError);
}

void TFrmMain::InputChange()
{
    if (m_showingLoadedOptions) {
        m_loadedOptionsChangedInputs = true;
        return;
    }
    TOptions options;
    GetOptions(options);
    SaveOptions(options, OptionsFileName);
}

void TFrmMain::GetOptions(TOptions &Options) const
{
    TOptions filled;
    filled.Name = kOptionsName;
    filled.Stunden = StrToInt(EdStunden->text());
    filled.Minuten = StrToInt(EdMinuten->text());
    filled.Sekunden = StrToInt(EdSekunden->text());
    filled.isSound = ChkSoundAbspielen->isChecked();
    filled.SoundFile = EdSoundAbspielen->text();
    filled.isNeustarten = ChkNeustarten->isChecked();
    filled.isHerunterfahren = ChkHerunterfahren->isChecked();
    filled.isProgStarten = ChkProgrammStarten->isChecked();
    filled.ProgName = EdProgramm->text();
    filled.ProgParameter = EdParameter->text();
    filled.isTextAusgeben = ChkTextAusgeben->isChecked();
    filled.Text = EdText->text();
    Options = filled; // a fill that fails leaves the caller's record untouched
}

void TFrmMain::SetOptions(TOptions Options)
{
    EdStunden->setText(QString::number(Options.Stunden));
    EdMinuten->setText(QString::number(Options.Minuten));
    EdSekunden->setText(QString::number(Options.Sekunden));
    ChkSoundAbspielen->setChecked(Options.isSound);
    EdSoundAbspielen->setText(Options.SoundFile.toQString());
    ChkNeustarten->setChecked(Options.isNeustarten);
    ChkHerunterfahren->setChecked(Options.isHerunterfahren);
    ChkProgrammStarten->setChecked(Options.isProgStarten);
    EdProgramm->setText(Options.ProgName.toQString());
    EdParameter->setText(Options.ProgParameter.toQString());
    ChkTextAusgeben->setChecked(Options.isTextAusgeben);
    EdText->setText(Options.Text.toQString());
    for (QLineEdit *edit : {EdStunden, EdMinuten, EdSekunden, EdSoundAbspielen, EdProgramm, EdParameter, EdText})
        edit->setCursorPosition(0);
}

void TFrmMain::EnableInputs(bool Enabled)
{
    // Enabled edits have the window background, disabled ones the button face.
    const QColor colour = QApplication::palette().color(Enabled ? QPalette::Base : QPalette::Button);
    auto paint = [&](QLineEdit *edit) {
        edit->setEnabled(Enabled);
        QPalette palette = edit->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Base, colour);
        edit->setPalette(palette);
    };
    for (QWidget *w : std::initializer_list<QWidget *>{GrZeit, LaStunden, LaMinuten, LaSekunden})
        w->setEnabled(Enabled);
    paint(EdStunden);
    paint(EdMinuten);
    paint(EdSekunden);
    GrAktion->setEnabled(Enabled);
    ChkSoundAbspielen->setEnabled(Enabled);
    paint(EdSoundAbspielen);
    BtnSoundAbspielen->setEnabled(Enabled);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ChkNeustarten, ChkHerunterfahren, ChkProgrammStarten, LaName, LaParameter})
        w->setEnabled(Enabled);
    paint(EdProgramm);
    paint(EdParameter);
    BtnProgStarten->setEnabled(Enabled);
    ChkTextAusgeben->setEnabled(Enabled);
    paint(EdText);

    // Keep the keyboard usable when the focused input was just disabled: the
    // pause button is the harmless one to land on.
    QWidget *focused = focusWidget();
    if (!Enabled && (!focused || !focused->isEnabled()) && BtnStop->isEnabled())
        BtnStop->setFocus();
}

void TFrmMain::BtnStartClick()
{
    m_countdown.BtnStartClick();
    // A new countdown: the last expiry's notification has served its purpose.
    if (m_countdown.isRunning() && m_services.notification)
        m_services.notification->withdraw();
    // The inputs stay disabled until the expiry, so the sound due then is
    // known now: the sound output gets ready for it (without opening the
    // file), once START has been drawn, so that it is heard on time.
    if (m_countdown.isRunning() && m_services.sound && ChkSoundAbspielen->isChecked()
        && isPlayableSoundFile(EdSoundAbspielen->text())) {
        QTimer::singleShot(50, this, [this] {
            if (m_countdown.isRunning())
                m_services.sound->PrepareSound();
        });
    }
}

void TFrmMain::BtnStopClick()
{
    m_countdown.BtnStopClick();
}

void TFrmMain::StopSound()
{
    if (m_services.sound)
        m_services.sound->StopSound();
}

void TFrmMain::BtnSoundAbspielenClick()
{
    pickInto(EdSoundAbspielen);
}

void TFrmMain::BtnProgStartenClick()
{
    if (!m_services.fileChooser)
        return;
    if (const auto file = m_services.fileChooser->chooseProgramFile(this))
        EdProgramm->setText(*file); // saves when it differs from the current text
}

void TFrmMain::pickInto(QLineEdit *edit)
{
    if (!m_services.fileChooser)
        return;
    if (const auto file = m_services.fileChooser->chooseFile(this))
        edit->setText(*file); // saves when it differs from the current text
}

void TFrmMain::showEvent(QShowEvent *event)
{
    if (!m_placed && !event->spontaneous()) {
        centreWindow(this, CentreOn::AvailableScreen); // when it is first shown
        m_placed = true;
    }
    QMainWindow::showEvent(event);
}

void TFrmMain::keyPressEvent(QKeyEvent *event)
{
    // Enter clicks the focused button, or START when the focus is elsewhere.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        auto *focusedButton = qobject_cast<QPushButton *>(focusWidget());
        QPushButton *target = focusedButton ? focusedButton : BtnStart;
        if (target->isEnabled() && target->isVisible())
            target->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // A running countdown is abandoned; nothing is saved, nothing runs.
    m_countdown.abandon();
    QMainWindow::closeEvent(event);
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        StopSound();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- what the countdown needs of the window ---

QString TFrmMain::hoursText() const
{
    return EdStunden->text();
}
QString TFrmMain::minutesText() const
{
    return EdMinuten->text();
}
QString TFrmMain::secondsText() const
{
    return EdSekunden->text();
}
void TFrmMain::setTimeDisplay(const QString &text)
{
    LaZeit->setText(text);
}
void TFrmMain::setStartCaption(const QString &caption)
{
    BtnStart->setText(caption);
}
void TFrmMain::setPauseCaption(const QString &caption)
{
    BtnStop->setText(caption);
}
void TFrmMain::setPauseEnabled(bool enabled)
{
    BtnStop->setEnabled(enabled);
}

void TFrmMain::restoreAndBringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    askForAttention();
}

void TFrmMain::askForAttention()
{
    // Where the desktop does not let a program raise its window over the
    // user's (Wayland, focus-stealing prevention), the window still asks for
    // attention, and a notification says why.
    requestAttention(this);
    if (m_services.notification)
        m_services.notification->show(QStringLiteral("Der Timer ist abgelaufen!"),
                                      ChkTextAusgeben->isChecked() ? EdText->text() : QString());
}

void TFrmMain::doActions()
{
    DoActions(*this, *m_services.sound, *m_services.shutdown, *m_services.programStarter);
}

// --- what the expiry actions read of the window ---

void TFrmMain::setWindowStateNormal()
{
    if (isVisible() && (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        showNormal();
}

bool TFrmMain::isSoundChecked() const
{
    return ChkSoundAbspielen->isChecked();
}
QString TFrmMain::soundFileText() const
{
    return EdSoundAbspielen->text();
}
bool TFrmMain::isRestartChecked() const
{
    return ChkNeustarten->isChecked();
}
bool TFrmMain::isPowerOffChecked() const
{
    return ChkHerunterfahren->isChecked();
}
bool TFrmMain::isProgramChecked() const
{
    return ChkProgrammStarten->isChecked();
}
QString TFrmMain::programText() const
{
    return EdProgramm->text();
}
QString TFrmMain::parameterText() const
{
    return EdParameter->text();
}
bool TFrmMain::isMessageChecked() const
{
    return ChkTextAusgeben->isChecked();
}
QString TFrmMain::messageText() const
{
    return EdText->text();
}

void TFrmMain::showInformation(const QString &text)
{
    InformationBox box(text, this);
    box.exec();
}

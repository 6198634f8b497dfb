#include "ui/mainform.h"

#include "actions/CountdownCompanion.h"
#include "actions/DesktopNotification.h"
#include "actions/SoundOutput.h"
#include "core/ProgramFiles.h"
#include "settings/UFile.h"
#include "ui/ExceptionReport.h"
#include "ui/FileChooser.h"
#include "ui/InformationBox.h"
#include "ui/MainFormLook.h"
#include "ui/Placement.h"
#include "ui/TimeEditLimit.h"
#include "ui/WindowAttention.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

TFrmMain *FrmMain = nullptr;

namespace {

// Designed as "Lumbo Timer"; the caption while it runs is this one.
const QString kRunCaption = QStringLiteral("qd7 - Timer [2005-06-27a]");

} // namespace

TFrmMain::TFrmMain(const MainWindowServices &services, QWidget *parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services), m_countdown(this), m_expiry(services.expiry)
{
    FrmMain = this;
    setupUi(this);
    m_information = new InformationForWindow(this);
    listInputs();
    finishDesign();
    connectControls();
    connect(&m_countdown, &Countdown::stateChanged, this, &TFrmMain::showCountdownState);
    connect(&m_countdown, &Countdown::displayTextChanged, LaZeit, &QLabel::setText);
    connect(&m_countdown, &Countdown::expired, this, [this] { m_expiry.run(*this); });
    connect(&m_countdown, &Countdown::failed, this, [](const QString &message) { reportException(message); });
    // A sound that fails only after the expiry's steps went on is reported like any other error.
    m_services.expiry.sound.setLateFailureHandler([](const QString &message) { reportException(message); });
    m_services.expiry.sound.setEndHandler(
        [this](const QString &brokeOffBecause) { m_expiry.soundEnded(brokeOffBecause); });
    m_services.expiry.notification.setActionHandler(
        [this](const QString &key, const QString &token) { notificationActionInvoked(key, token); });
    guarded([this] { FormCreate(); });
}

TFrmMain::~TFrmMain()
{
    m_services.expiry.notification.setActionHandler(nullptr);
    if (FrmMain == this)
        FrmMain = nullptr;
}

// The one table of the window's inputs; a new expiry step adds its row here.
void TFrmMain::listInputs()
{
    m_inputs.time = {
        {EdStunden, LaStunden, &TOptions::Stunden},
        {EdMinuten, LaMinuten, &TOptions::Minuten},
        {EdSekunden, LaSekunden, &TOptions::Sekunden},
    };
    using S = ExpiryStep;
    using T = ExpiryText;
    m_inputs.steps = {
        {S::Sound,
         ChkSoundAbspielen,
         &TOptions::isSound,
         {{T::SoundFile, EdSoundAbspielen, &TOptions::SoundFile}},
         {BtnSoundAbspielen}},
        {S::Restart, ChkNeustarten, &TOptions::isNeustarten, {}, {}},
        {S::PowerOff, ChkHerunterfahren, &TOptions::isHerunterfahren, {}, {}},
        {S::Program,
         ChkProgrammStarten,
         &TOptions::isProgStarten,
         {{T::Program, EdProgramm, &TOptions::ProgName}, {T::Parameters, EdParameter, &TOptions::ProgParameter}},
         {LaName, LaParameter, BtnProgStarten}},
        {S::Message, ChkTextAusgeben, &TOptions::isTextAusgeben, {{T::Message, EdText, &TOptions::Text}}, {}},
    };
}

// What a form file cannot say: fonts by pixel size with their stand-ins,
// labels sized to their caption, the pictures, the input rules and the looks.
void TFrmMain::finishDesign()
{
    finishMainFormLook(*this, *this);
    for (QLineEdit *edit : m_inputs.edits())
        edit->setCursorPosition(0);
    for (const TimeInput &input : m_inputs.time)
        input.edit->setValidator(new TimeEditLimit(input.edit));
    new EnterClicksButton(*this, BtnStart);

    // A right click on the free areas, the display or the picture stops the sound.
    for (QWidget *w : std::initializer_list<QWidget *>{ClientArea, LaZeit, GrZeit, GrAktion, Image1})
        w->installEventFilter(this);

    ChkSoundAbspielen->setFocus(); // first of the tab sequence
}

void TFrmMain::connectControls()
{
    // Every change of an input, by the user or the program, saves the options.
    for (QLineEdit *edit : m_inputs.edits())
        connectGuarded(edit, &QLineEdit::textChanged, this, [this] { InputChange(); });
    for (const ExpiryStepInputs &step : m_inputs.steps)
        connectGuarded(step.box, &QCheckBox::toggled, this, [this] { InputChange(); });

    connectGuarded(BtnSoundAbspielen, &QPushButton::clicked, this, [this] { BtnSoundAbspielenClick(); });
    connectGuarded(BtnProgStarten, &QPushButton::clicked, this, [this] { BtnProgStartenClick(); });
    connectGuarded(BtnStart, &QPushButton::clicked, this, [this] { BtnStartClick(); });
    connectGuarded(BtnStop, &QPushButton::clicked, this, [this] { BtnStopClick(); });

    connect(Beenden1, &QAction::triggered, this, [this] { close(); });
    connectGuarded(Changelog1, &QAction::triggered, this, [this] {
        if (QDialog *help = helpWindow())
            help->exec();
    });
    connectGuarded(About1, &QAction::triggered, this, [this] {
        if (QDialog *about = aboutWindow())
            about->exec();
    });
}

QString TFrmMain::defaultSoundFile()
{
    return ::defaultSoundFile();
}

void TFrmMain::FormCreate()
{
    setWindowTitle(kRunCaption);
    TOptions options;
    LoadOptions(OptionsPresetFileName.isEmpty() ? OptionsFileName : OptionsPresetFileName, defaultSoundFile(), options);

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
    m_inputs.fill(Options);
}

void TFrmMain::SetOptions(TOptions Options)
{
    m_inputs.show(Options);
}

void TFrmMain::EnableInputs(bool Enabled)
{
    GrZeit->setEnabled(Enabled);
    GrAktion->setEnabled(Enabled);
    m_inputs.enable(Enabled);

    // Keep the keyboard usable when the focused input was just disabled: the
    // pause button is the harmless one to land on.
    QWidget *focused = focusWidget();
    if (!Enabled && (!focused || !focused->isEnabled()) && BtnStop->isEnabled())
        BtnStop->setFocus();
}

void TFrmMain::setCompanion(CountdownCompanion &companion)
{
    companion.follow(m_countdown, *this);
    // "Abbrechen" in the warning before a restart or power-off: as the Start/Stop button while running.
    connectGuarded(&companion, &CountdownCompanion::cancelRequested, this, [this] {
        if (m_countdown.isRunning())
            BtnStartClick();
    });
}

void TFrmMain::showCountdownState(Countdown::State state)
{
    const bool counting = state != Countdown::State::Idle;
    BtnStop->setText(state == Countdown::State::Paused ? QStringLiteral("Weiter") : QStringLiteral("Pause"));
    BtnStop->setEnabled(counting);
    BtnStart->setText(counting ? QStringLiteral("Stop") : QStringLiteral("Start"));
    // Only a start, a stop or the expiry changes the inputs; pausing leaves them.
    const bool wasCounting = m_shownState != Countdown::State::Idle;
    m_shownState = state;
    if (counting != wasCounting)
        EnableInputs(!counting);
}

void TFrmMain::BtnStartClick()
{
    StopSound();
    const bool wasRunning = m_countdown.isRunning();
    m_countdown.BtnStartClick(EdStunden->text(), EdMinuten->text(), EdSekunden->text());
    if (wasRunning && !m_countdown.isRunning())
        m_services.expiry.sound.ReleaseSound(); // no sound is due any more
    if (!m_countdown.isRunning())
        return;
    m_expiry.withdrawNotice();
    // The inputs stay disabled until the expiry, so the sound due then is
    // known now: the sound output opens it, once START has been drawn, and
    // keeps it ready, so that at the expiry only "play" remains.
    if (isTicked(ExpiryStep::Sound)) {
        QTimer::singleShot(50, this, [this] {
            if (m_countdown.isRunning())
                m_services.expiry.sound.PrepareSound(text(ExpiryText::SoundFile));
        });
    }
}

void TFrmMain::BtnStopClick()
{
    m_countdown.BtnStopClick();
}

void TFrmMain::notificationActionInvoked(const QString &key, const QString &activationToken)
{
    if (key == Expiry::stopSoundAction()) {
        StopSound(); // as a right click on the window
        m_expiry.soundStopped();
    } else if (key == Expiry::showWindowAction())
        makeWindowAttention()->bringToFront(this, activationToken);
}

void TFrmMain::StopSound()
{
    m_services.expiry.sound.StopSound();
}

void TFrmMain::BtnSoundAbspielenClick()
{
    if (const auto file = m_services.fileChooser.chooseFile(this))
        EdSoundAbspielen->setText(*file); // saves when it differs from the current text
}

void TFrmMain::BtnProgStartenClick()
{
    if (const auto file = m_services.fileChooser.chooseProgramFile(this))
        EdProgramm->setText(*file); // saves when it differs from the current text
}

void TFrmMain::showEvent(QShowEvent *event)
{
    if (!m_placed && !event->spontaneous()) {
        centreWindow(this, CentreOn::AvailableScreen); // when it is first shown
        m_placed = true;
    }
    QMainWindow::showEvent(event);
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
        m_expiry.soundStopped();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrmMain::bringToFront()
{
    // The user may be typing in another program. Taking the keyboard from it
    // would hand their keys to this window: a space closes the message
    // unread, Enter starts the countdown again. So the window comes back and
    // up, but only a window that had the keyboard keeps it; the attention
    // request and the notification call the user, who comes when ready.
    const bool hadKeyboard = isActiveWindowNow(this);
    setAttribute(Qt::WA_ShowWithoutActivating, !hadKeyboard); // mapped again without the focus
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    if (hadKeyboard)
        activateWindow();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void TFrmMain::requestAttention()
{
    makeWindowAttention()->requestAttention(this);
}

void TFrmMain::showExpired(const QString &displayText)
{
    LaZeit->setText(displayText);
    showCountdownState(Countdown::State::Idle);
}

void TFrmMain::setWindowStateNormal()
{
    if (isVisible() && (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        showNormal();
}

bool TFrmMain::isTicked(ExpiryStep step) const
{
    return m_inputs.isTicked(step);
}

QString TFrmMain::text(ExpiryText wanted) const
{
    return m_inputs.text(wanted);
}

void TFrmMain::showInformation(const QString &text)
{
    m_information->show(text);
}

#pragma once
// The main window: the settings of the expiry actions, the countdown's length
// and buttons, the picture and the time display. Its controls and their
// layout come from mainform.ui, named as in the window's design (Ed… edits,
// Chk… check boxes, Btn… buttons, La… labels, Gr… group boxes, …1 menu
// entries), with what screen readers announce: a control whose caption
// changes while the program runs has no fixed accessible name, so the reader
// says its current caption. The window binds them to the countdown, the options file and the
// expiry actions; the logic lives there.

#include "actions/ExpirySequence.h"
#include "countdown/Countdown.h"
#include "settings/UTypen.h"
#include "ui_mainform.h"

#include <QMainWindow>

#include <functional>

class QDialog;
class ComputerShutdown;
class CountdownCompanion;
struct PendingActions;
class DesktopNotification;
class FileChooser;
class ProgramStarter;
class SoundOutput;

// The platform services the main window hands its work to; they outlive it.
struct MainWindowServices {
    SoundOutput &sound;
    ComputerShutdown &shutdown;
    ProgramStarter &programStarter;
    FileChooser &fileChooser;
    DesktopNotification &notification;
};

class TFrmMain : public QMainWindow, public Ui::TFrmMain, private CountdownView, private ExpiryControls {
    Q_OBJECT
public:
    explicit TFrmMain(const MainWindowServices &services, QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The About and Info windows, shown modally from the menu.
    void setInfoWindows(QDialog *about, QDialog *help);
    // Or the makers of the two windows, called when the menu first asks for
    // one (never at start-up): each window is made once, and the About window
    // always before the Info window.
    using WindowMaker = std::function<QDialog *()>;
    void setInfoWindowMakers(WindowMaker makeAbout, WindowMaker makeHelp);
    // The windows, made now if not yet; null when there is none to show.
    QDialog *aboutWindow();
    QDialog *helpWindow();

    void GetOptions(TOptions &Options) const;
    void SetOptions(TOptions Options);
    void EnableInputs(bool Enabled) override;

    void BtnStartClick();
    void BtnStopClick();
    void StopSound() override; // harmless in every state, never throws
    Countdown &countdown() { return m_countdown; }
    // What goes along with the countdown (sleep block, warning, launcher
    // progress); it outlives the window. None by default.
    void setCompanion(CountdownCompanion *companion);

    // The default sound file: the executable's folder + "gong.wav".
    static QString defaultSoundFile();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishDesign();
    void connectControls();
    void FormCreate();
    void InputChange();
    void BtnSoundAbspielenClick();
    void BtnProgStartenClick();
    PendingActions pendingActions() const;
    void notificationActionInvoked(const QString &key, const QString &activationToken);

    // CountdownView
    QString hoursText() const override { return EdStunden->text(); }
    QString minutesText() const override { return EdMinuten->text(); }
    QString secondsText() const override { return EdSekunden->text(); }
    void setTimeDisplay(const QString &text) override { LaZeit->setText(text); }
    void setStartCaption(const QString &caption) override { BtnStart->setText(caption); }
    void setPauseCaption(const QString &caption) override { BtnStop->setText(caption); }
    void setPauseEnabled(bool enabled) override { BtnStop->setEnabled(enabled); }
    void restoreAndBringToFront() override;
    void doActions() override;

    // ExpiryControls
    void setWindowStateNormal() override;
    bool isSoundChecked() const override { return ChkSoundAbspielen->isChecked(); }
    QString soundFileText() const override { return EdSoundAbspielen->text(); }
    bool isRestartChecked() const override { return ChkNeustarten->isChecked(); }
    bool isPowerOffChecked() const override { return ChkHerunterfahren->isChecked(); }
    bool isProgramChecked() const override { return ChkProgrammStarten->isChecked(); }
    QString programText() const override { return EdProgramm->text(); }
    QString parameterText() const override { return EdParameter->text(); }
    bool isMessageChecked() const override { return ChkTextAusgeben->isChecked(); }
    QString messageText() const override { return EdText->text(); }
    void showInformation(const QString &text) override;

    const MainWindowServices m_services;
    Countdown m_countdown;
    CountdownCompanion *m_companion = nullptr;
    QDialog *m_about = nullptr;
    QDialog *m_help = nullptr;
    WindowMaker m_makeAbout;
    WindowMaker m_makeHelp;

    bool m_placed = false;
    // While the loaded options are shown at start-up, input changes are only
    // noted; the start-up saves once afterwards.
    bool m_showingLoadedOptions = false;
    bool m_loadedOptionsChangedInputs = false;
};

// The one main window of the program; set while it exists.
extern TFrmMain *FrmMain;

#pragma once
// The main window: the settings of the expiry actions, the countdown's length
// and buttons, the picture and the time display. It binds the controls to the
// countdown, the options file and the expiry actions; the logic lives there.

#include "actions/ExpirySequence.h"
#include "countdown/Countdown.h"
#include "settings/UTypen.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QCheckBox;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class ComputerShutdown;
class DesktopNotification;
class FileChooser;
class ProgramStarter;
class SoundOutput;

// The platform services the main window hands its work to.
struct MainWindowServices {
    SoundOutput *sound = nullptr;
    ComputerShutdown *shutdown = nullptr;
    ProgramStarter *programStarter = nullptr;
    FileChooser *fileChooser = nullptr;
    DesktopNotification *notification = nullptr; // optional
};

class TFrmMain : public QMainWindow, private CountdownView, private ExpiryControls {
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

    // The default sound file: the executable's folder + "gong.wav".
    static QString defaultSoundFile();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenu();
    void FormCreate();
    void InputChange();
    void BtnSoundAbspielenClick();
    void BtnProgStartenClick();
    void pickInto(QLineEdit *edit);

    // CountdownView
    QString hoursText() const override;
    QString minutesText() const override;
    QString secondsText() const override;
    void setTimeDisplay(const QString &text) override;
    void setStartCaption(const QString &caption) override;
    void setPauseCaption(const QString &caption) override;
    void setPauseEnabled(bool enabled) override;
    void restoreAndBringToFront() override;
    void askForAttention();
    void doActions() override;

    // ExpiryControls
    void setWindowStateNormal() override;
    bool isSoundChecked() const override;
    QString soundFileText() const override;
    bool isRestartChecked() const override;
    bool isPowerOffChecked() const override;
    bool isProgramChecked() const override;
    QString programText() const override;
    QString parameterText() const override;
    bool isMessageChecked() const override;
    QString messageText() const override;
    void showInformation(const QString &text) override;

    MainWindowServices m_services;
    Countdown m_countdown;
    QDialog *m_about = nullptr;
    QDialog *m_help = nullptr;
    WindowMaker m_makeAbout;
    WindowMaker m_makeHelp;

    bool m_placed = false;
    // While the loaded options are shown at start-up, input changes are only
    // noted; the start-up saves once afterwards.
    bool m_showingLoadedOptions = false;
    bool m_loadedOptionsChangedInputs = false;

public:
    // The controls, named as in the window's design.
    QGroupBox *GrAktion = nullptr;
    QCheckBox *ChkSoundAbspielen = nullptr;
    QLineEdit *EdSoundAbspielen = nullptr;
    QPushButton *BtnSoundAbspielen = nullptr;
    QCheckBox *ChkNeustarten = nullptr;
    QCheckBox *ChkHerunterfahren = nullptr;
    QCheckBox *ChkProgrammStarten = nullptr;
    QLabel *LaName = nullptr;
    QLineEdit *EdProgramm = nullptr;
    QPushButton *BtnProgStarten = nullptr;
    QLabel *LaParameter = nullptr;
    QLineEdit *EdParameter = nullptr;
    QCheckBox *ChkTextAusgeben = nullptr;
    QLineEdit *EdText = nullptr;
    QGroupBox *GrZeit = nullptr;
    QLabel *LaStunden = nullptr;
    QLineEdit *EdStunden = nullptr;
    QLabel *LaMinuten = nullptr;
    QLineEdit *EdMinuten = nullptr;
    QLabel *LaSekunden = nullptr;
    QLineEdit *EdSekunden = nullptr;
    QPushButton *BtnStop = nullptr;
    QPushButton *BtnStart = nullptr;
    QLabel *LaZeit = nullptr;
    QFrame *ScrollBox1 = nullptr;
    QLabel *Image1 = nullptr;
    QAction *Optionen1 = nullptr;
    QAction *Beenden1 = nullptr;
    QAction *Changelog1 = nullptr;
    QAction *About1 = nullptr;
    QMenu *Programm1 = nullptr;
    QMenu *Hilfe1 = nullptr;
};

// The one main window of the program; set while it exists.
extern TFrmMain *FrmMain;

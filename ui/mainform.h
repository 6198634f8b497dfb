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
#include "ui/FormInputs.h"
#include "ui/InfoWindows.h"
#include "ui/InformationBox.h"
#include "ui/MainWindowServices.h"
#include "ui_mainform.h"

#include <QList>
#include <QMainWindow>

#include <functional>

class QDialog;
class CountdownCompanion;

class TFrmMain : public QMainWindow, public Ui::TFrmMain, private ExpiryControls {
    Q_OBJECT
public:
    explicit TFrmMain(const MainWindowServices &services, QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The About and Info windows, shown modally from the menu (InfoWindows).
    using WindowMaker = InfoWindows::WindowMaker;
    void setInfoWindows(QDialog *about, QDialog *help) { m_infoWindows.set(about, help); }
    void setInfoWindowMakers(WindowMaker makeAbout, WindowMaker makeHelp)
    {
        m_infoWindows.setMakers(std::move(makeAbout), std::move(makeHelp));
    }
    QDialog *aboutWindow() { return m_infoWindows.about(); }
    QDialog *helpWindow() { return m_infoWindows.help(); }

    // The window's inputs, in the record's order: the time, then one row for
    // each expiry step in the order of the steps. These two tables drive
    // connecting the inputs, EnableInputs, GetOptions, SetOptions and what
    // the expiry reads.
    const QList<TimeInput> &timeInputs() const { return m_inputs.time; }
    const QList<ExpiryStepInputs> &expiryStepInputs() const { return m_inputs.steps; }

    void GetOptions(TOptions &Options) const;
    void SetOptions(TOptions Options);
    void EnableInputs(bool Enabled);

    void BtnStartClick();
    void BtnStopClick();
    void StopSound(); // harmless in every state, never throws
    Countdown &countdown() { return m_countdown; }
    // What goes along with the countdown (sleep block, warning, launcher
    // progress) follows it from now on; it outlives the window.
    void setCompanion(CountdownCompanion &companion);

    // The default sound file: the executable's folder + "gong.wav".
    static QString defaultSoundFile();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listInputs();
    void finishDesign();
    void connectControls();
    void FormCreate();
    void InputChange();
    void BtnSoundAbspielenClick();
    void BtnProgStartenClick();
    void notificationActionInvoked(const QString &key, const QString &activationToken);

    // The buttons' captions and the inputs for each state of the countdown.
    void showCountdownState(Countdown::State state);

    // ExpiryControls
    void bringToFront() override;
    void requestAttention() override;
    void showExpired(const QString &displayText) override;
    void setWindowStateNormal() override;
    bool isTicked(ExpiryStep step) const override;
    QString text(ExpiryText edit) const override;
    void showInformation(const QString &text) override;

    const MainWindowServices m_services;
    FormInputs m_inputs;
    Countdown m_countdown;
    Expiry m_expiry;
    Countdown::State m_shownState = Countdown::State::Idle;
    InfoWindows m_infoWindows;

    bool m_placed = false;
    // The expiry's message, held while the user works in another window.
    InformationForWindow *m_information = nullptr;
    // While the loaded options are shown at start-up, input changes are only
    // noted; the start-up saves once afterwards.
    bool m_showingLoadedOptions = false;
    bool m_loadedOptionsChangedInputs = false;
};

// The one main window of the program; set while it exists.
extern TFrmMain *FrmMain;

#pragma once
// What happens when the time is up: the window comes back, the notification
// says why, and the ticked actions run in their fixed order.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

class ComputerShutdown;
class DesktopNotification;
class ProgramStarter;
class SoundOutput;

// The services the expiry hands its work to; they outlive every expiry.
struct ExpiryServices {
    SoundOutput &sound;
    ComputerShutdown &shutdown;
    ProgramStarter &programStarter;
    DesktopNotification &notification;
};

// The system's own services for the expiry, as the program makes them. The
// sound output and the notification come from the caller, which shares them
// with the window; a new service of the expiry is made here.
class SystemExpiryServices {
public:
    SystemExpiryServices();
    ~SystemExpiryServices();
    SystemExpiryServices(const SystemExpiryServices &) = delete;
    SystemExpiryServices &operator=(const SystemExpiryServices &) = delete;

    ComputerShutdown &shutdown() const { return *m_shutdown; } // the companion asks it too
    ExpiryServices with(SoundOutput &sound, DesktopNotification &notification) const;

private:
    std::unique_ptr<ComputerShutdown> m_shutdown;
    std::unique_ptr<ProgramStarter> m_programStarter;
};

namespace ExpiryStepTable {
Q_NAMESPACE
// The actions, each with its check box, in the order they run. Every list of
// the steps (expirySteps(), a set of them, the stand-ins' names) is made from
// this enum, and every switch over it names each step: the build fails on a
// step forgotten there.
enum class Step { Sound, Restart, PowerOff, Program, Message };
Q_ENUM_NS(Step)
// The edits the actions read; each belongs to one step's row of the window.
enum class Text { SoundFile, Program, Parameters, Message };
Q_ENUM_NS(Text)
} // namespace ExpiryStepTable
using ExpiryStep = ExpiryStepTable::Step;
using ExpiryText = ExpiryStepTable::Text;

// Every step, in the order they run.
QList<ExpiryStep> expirySteps();

// What the program calls a step where it names one (the sleep block's reason,
// "Der Timer läuft: Neustart in 5 Min"), and how much the step matters to
// someone about to suspend the computer: of the pending steps, the weightiest
// is named.
struct ExpiryStepWord {
    QString noun;
    int weight;
};
ExpiryStepWord expiryStepWord(ExpiryStep step);

// Some of the steps: those ticked when a countdown started, for instance.
class ExpiryStepSet {
public:
    ExpiryStepSet() = default;
    ExpiryStepSet(std::initializer_list<ExpiryStep> steps)
    {
        for (ExpiryStep step : steps)
            insert(step);
    }
    void insert(ExpiryStep step) { m_bits |= bit(step); }
    bool contains(ExpiryStep step) const { return m_bits & bit(step); }
    bool isEmpty() const { return m_bits == 0; }
    bool operator==(const ExpiryStepSet &) const = default;

private:
    static quint32 bit(ExpiryStep step) { return 1u << unsigned(step); }
    quint32 m_bits = 0;
};

// What the expiry reads from the main window, at the moment each step is
// reached, and what it does to the window.
class ExpiryControls {
public:
    virtual ~ExpiryControls() = default;
    // Restored when minimized, raised, and activated where the desktop lets it.
    virtual void bringToFront() = 0;
    // Where the desktop did not let the window come forward: the taskbar or
    // the compositor shows that it wants the user.
    virtual void requestAttention() = 0;
    // The end on the screen: the display shows the text, the buttons their
    // idle captions, and the inputs are usable again.
    virtual void showExpired(const QString &displayText) = 0;
    virtual void setWindowStateNormal() = 0;
    // Whether the step's check box is ticked.
    virtual bool isTicked(ExpiryStep step) const = 0;
    // The edit's text as it is.
    virtual QString text(ExpiryText edit) const = 0;
    // The modal information box "Informationen"; returns when it is closed.
    virtual void showInformation(const QString &text) = 0;
};

// The steps whose boxes are ticked now.
ExpiryStepSet tickedSteps(const ExpiryControls &controls);

// What the user should learn of the actions' results, when asked for.
struct ExpiryOutcome {
    QString programNote; // a program that could not be started, and why
};

// Window state normal; sound; restart; power-off; program; message. Results
// change no later step; only a sound file that cannot be opened throws
// (EMCIDeviceError) and so ends the sequence.
void DoActions(ExpiryControls &controls, const ExpiryServices &services, ExpiryOutcome *outcome = nullptr);

// The expiry's notification: its title, its body and its actions (pairs of
// key and label, as DesktopNotification takes them).
struct ExpiryNotice {
    QString summary;
    QString body;
    QStringList actions;
};

// The expiry as one event, in its order: the window comes to the front and
// asks for attention, the notification says why, the display and the inputs
// show the end, and DoActions runs the ticked actions last, so that an
// unplayable sound ends the expiry there.
class Expiry {
public:
    // The display at expiry, and the notification's title.
    static QString expiredText();
    // A click on the notification itself, and "Ton aus".
    static QString showWindowAction() { return QStringLiteral("default"); }
    static QString showWindowLabel() { return QStringLiteral("Timer anzeigen"); }
    static QString stopSoundAction() { return QStringLiteral("stop-sound"); }

    explicit Expiry(const ExpiryServices &services) : m_services(services) { }
    void run(ExpiryControls &controls);
    // The sound was stopped ("Ton aus", a right click): the notification no
    // longer offers to stop it.
    void soundStopped();
    // The sound ended by itself: played to its end (empty reason), or broke
    // off, which the notification then says.
    void soundEnded(const QString &brokeOffBecause);
    // A new countdown: the last expiry's notification has served its purpose.
    void withdrawNotice();
    // What the notification says for the window as it is: the message, a
    // note when the gong replaces a file that is gone, and "Ton aus" while a
    // sound is due.
    static ExpiryNotice notice(const ExpiryControls &controls, const SoundOutput &sound);

private:
    void showNotice();

    ExpiryServices m_services;
    ExpiryNotice m_notice;
    bool m_noticeShown = false;
};

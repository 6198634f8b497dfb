#pragma once
// What happens when the time is up: the ticked actions in their fixed order.

#include <QString>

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

// The actions, each with its check box, in the order they run.
enum class ExpiryStep { Sound, Restart, PowerOff, Program, Message };
inline constexpr ExpiryStep kExpirySteps[] = {ExpiryStep::Sound, ExpiryStep::Restart, ExpiryStep::PowerOff,
                                              ExpiryStep::Program, ExpiryStep::Message};

// The edits the actions read.
enum class ExpiryText { SoundFile, Program, Parameters, Message };

// What the sequence reads from the main window, at the moment each step is
// reached, and the two things it does to the window.
class ExpiryControls {
public:
    virtual ~ExpiryControls() = default;
    virtual void setWindowStateNormal() = 0;
    // Whether the step's check box is ticked.
    virtual bool isTicked(ExpiryStep step) const = 0;
    // The edit's text as it is.
    virtual QString text(ExpiryText edit) const = 0;
    // The modal information box "Informationen"; returns when it is closed.
    virtual void showInformation(const QString &text) = 0;
};

// Window state normal; sound; restart; power-off; program; message. Results
// are ignored; only a sound file that cannot be opened throws (EMCIDeviceError)
// and so ends the sequence.
void DoActions(ExpiryControls &controls, const ExpiryServices &services);

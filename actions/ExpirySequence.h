#pragma once
// What happens when the time is up: the ticked actions in their fixed order.

#include <QString>

class SoundOutput;
class ComputerShutdown;
class ProgramStarter;

// What the sequence reads from the main window, at the moment each step is
// reached, and the two things it does to the window.
class ExpiryControls {
public:
    virtual ~ExpiryControls() = default;
    virtual void setWindowStateNormal() = 0;
    virtual bool isSoundChecked() const = 0;
    virtual QString soundFileText() const = 0;
    virtual bool isRestartChecked() const = 0;
    virtual bool isPowerOffChecked() const = 0;
    virtual bool isProgramChecked() const = 0;
    virtual QString programText() const = 0;
    virtual QString parameterText() const = 0;
    virtual bool isMessageChecked() const = 0;
    virtual QString messageText() const = 0;
    // The modal information box "Informationen"; returns when it is closed.
    virtual void showInformation(const QString &text) = 0;
};

// Window state normal; sound; restart; power-off; program; message. Results
// are ignored; only a sound file that cannot be opened throws (EMCIDeviceError)
// and so ends the sequence.
void DoActions(ExpiryControls &controls, SoundOutput &sound, ComputerShutdown &shutdown, ProgramStarter &starter);

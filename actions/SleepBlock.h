#pragma once
// Keeping the computer from suspending itself while a countdown runs, so that
// a restart, power-off or sound due in two hours is not slept through. Only
// automatic suspend is blocked: where the desktop lets the user suspend anyway,
// that stays possible. One class per operating system:
// SleepBlock_linux.cpp, SleepBlock_windows.cpp.
//
// Silent like every desktop service here: without a service nothing happens,
// and no call waits long. The block goes with the process if it dies.

#include <QString>

#include <memory>

class SleepBlock {
public:
    virtual ~SleepBlock() = default;
    // Blocks automatic suspend; the desktop shows the reason (in German) in its
    // power menu. Replaces a block already held.
    virtual void hold(const QString &reason) = 0;
    // Lets the computer sleep again; harmless when nothing is held.
    virtual void release() = 0;
};

// The operating system's own.
std::unique_ptr<SleepBlock> makeSleepBlock();

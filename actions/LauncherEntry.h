#pragma once
// The program's entry in the taskbar or dock: the countdown's progress on it,
// and a mark after the expiry. One class per operating system:
// LauncherEntry_linux.cpp, LauncherEntry_windows.cpp.
//
// Silent like every desktop service here: a desktop that shows nothing of it
// costs nothing, and no call waits.

#include <QtGlobal>

#include <memory>

struct LauncherState {
    double progress = 0;          // elapsed / length, 0 to 1
    bool progressVisible = false; // while a countdown runs or is paused
    bool paused = false;          // shown only where the taskbar can show it
    bool urgent = false;          // the time is up and the user has not looked yet

    bool operator==(const LauncherState &) const = default;
};

class LauncherEntry {
public:
    virtual ~LauncherEntry() = default;
    // Shows the state on the entry; the caller sends only changes.
    virtual void show(const LauncherState &state) = 0;
    // The window whose taskbar button shows it, where the taskbar needs one.
    virtual void setWindow(quintptr) { }
};

// The operating system's own.
std::unique_ptr<LauncherEntry> makeLauncherEntry();

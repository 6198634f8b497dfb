#pragma once
// Asking the desktop to draw the user's attention to a window without taking
// the keyboard from the program the user works in. One class per operating
// system: WindowAttention_linux.cpp, WindowAttention_windows.cpp.

#include <memory>

class QWidget;

class WindowAttention {
public:
    virtual ~WindowAttention() = default;
    // On X11 and Windows the taskbar marks the window (QApplication::alert). Under
    // Wayland the compositor receives an activation request for it, which it shows
    // as it sees fit (sway marks the window urgent). Nothing for the active window;
    // every failure is silent.
    virtual void requestAttention(QWidget *window) = 0;
};

// The operating system's own.
std::unique_ptr<WindowAttention> makeWindowAttention();

#pragma once
// Asking the desktop to draw the user's attention to a window without taking
// the keyboard from the program the user works in. One implementation file per
// operating system: WindowAttention_linux.cpp, WindowAttention_windows.cpp.

class QWidget;

// On X11 and Windows the taskbar marks the window (QApplication::alert). Under
// Wayland the compositor receives an activation request for it, which it shows
// as it sees fit: sway and KDE Plasma mark the window urgent, GNOME says that
// it is ready. Harmless for the active window; every failure is silent.
void requestAttention(QWidget *window);

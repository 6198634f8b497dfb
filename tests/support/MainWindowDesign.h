#pragma once
// The main window as designed (ui/mainform.ui), in 96-dpi pixels: what the
// tests hold the window to, and what the benchmark's plain window and the
// file dialog's stand-in parent copy. One place, so that a change of the
// design is one change here.

#include <QRect>
#include <QSize>

namespace MainWindowDesign {

// The window's client area, below the menu bar; the window is not resizable.
// tests/ui/desktop_session.py reads it from here as "clientSize(<w>, <h>)".
inline constexpr QSize clientSize(571, 419);

// The group boxes "Aktion, wenn Timer abgelaufen ist" (GrAktion) and "Zeit"
// (GrZeit), in the client area.
inline constexpr QRect actionGroup(152, 8, 409, 265);
inline constexpr QRect timeGroup(152, 280, 273, 81);

} // namespace MainWindowDesign

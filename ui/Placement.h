#pragma once
// Where a window appears the first time it is shown.

class QWidget;

enum class CentreOn {
    Screen,          // the whole screen the window (or its parent) is on
    AvailableScreen, // that screen less panels and docks
    Desktop,         // the area all screens span together
};

// Centres the window's client area, whatever frame the desktop adds around it.
void centreWindow(QWidget *window, CentreOn where);

#pragma once
// The program's icon: the window system's title bar, task switchers and
// docks, and the expiry notification show it.

#include <QIcon>

// The icon in 16, 32, 48, 64 and 128 pixels, decoded whenever it is asked
// for and let go at the next turn of the event loop: it is asked for once
// per window and once per expiry, and kept decoded it would hold its five
// pictures (about 100 KB) for the whole run. Shows exactly as
// decodedProgramIcon().
QIcon programIcon();

// The same icon, decoded once and kept.
QIcon decodedProgramIcon();

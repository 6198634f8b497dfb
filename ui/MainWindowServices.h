#pragma once
// The platform services the main window hands its work to. They are made
// once, by the program's start-up (or a test's stand-in set), and outlive
// the window.

#include "actions/ExpirySequence.h"

class FileChooser;

struct MainWindowServices {
    ExpiryServices expiry;
    FileChooser &fileChooser;
};

#pragma once
// Gives the heap's free memory back to the operating system. One class per
// operating system: ReleaseMemory_linux.cpp, ReleaseMemory_windows.cpp.

#include <memory>

class MemoryRelease {
public:
    virtual ~MemoryRelease() = default;
    // The memory allocator keeps what the program freed for later use, and so
    // resident: after start-up that is the temporary memory of reading fonts,
    // pictures and the options file, which a timer that then runs for hours never
    // needs again. Costs well under a millisecond; call when the program is idle.
    virtual void releaseFreeMemory() = 0;
};

// The operating system's own.
std::unique_ptr<MemoryRelease> makeMemoryRelease();

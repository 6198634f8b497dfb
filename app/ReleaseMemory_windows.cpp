#include "app/ReleaseMemory.h"

#include <windows.h>

namespace {

class HeapCompactRelease final : public MemoryRelease {
public:
    void releaseFreeMemory() override
    {
        // Merges the free blocks and gives the large ones back to the system.
        HeapCompact(GetProcessHeap(), 0);
    }
};

} // namespace

std::unique_ptr<MemoryRelease> makeMemoryRelease()
{
    return std::make_unique<HeapCompactRelease>();
}

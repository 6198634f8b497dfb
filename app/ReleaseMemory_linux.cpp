#include "app/ReleaseMemory.h"

#include <malloc.h>

namespace {

class MallocTrimRelease final : public MemoryRelease {
public:
    void releaseFreeMemory() override
    {
#ifdef __GLIBC__
        // Also the free pages inside the heap, not only those at its end.
        malloc_trim(0);
#endif
    }
};

} // namespace

std::unique_ptr<MemoryRelease> makeMemoryRelease()
{
    return std::make_unique<MallocTrimRelease>();
}

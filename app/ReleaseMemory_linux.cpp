#include "app/ReleaseMemory.h"

#include <malloc.h>

void releaseFreeMemory()
{
#ifdef __GLIBC__
    // Also the free pages inside the heap, not only those at its end.
    malloc_trim(0);
#endif
}

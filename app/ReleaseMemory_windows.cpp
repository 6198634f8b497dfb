#include "app/ReleaseMemory.h"

#include <windows.h>

void releaseFreeMemory()
{
    // Merges the free blocks and gives the large ones back to the system.
    HeapCompact(GetProcessHeap(), 0);
}

/*
 * Applies the header's allocator settings under the GNU C library and sends releaseFreeMemory
 * through a swappable function pointer that starts at a heap trim and falls back to it whenever
 * null is installed.
 */
#include "support/Allocator.h"

#include <cstdlib>  // defines __GLIBC__ under the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool tuneAllocator()
{
#if defined(__GLIBC__)
    bool ok = mallopt(M_MXFAST, 0) == 1;
    // The call comes before && ok so every setting is still tried after an earlier one has failed.
    ok = mallopt(M_TRIM_THRESHOLD, static_cast<int>(allocator_settings::kTrimThreshold)) == 1 && ok;
    ok = mallopt(M_TOP_PAD, static_cast<int>(allocator_settings::kTopPad)) == 1 && ok;
    return ok;
#else
    return false;
#endif
}

namespace {

void trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

ReleaseFreeMemoryFn g_releaseFreeMemory = &trimHeap;

}  // namespace

void releaseFreeMemory()
{
    g_releaseFreeMemory();
}

ReleaseFreeMemoryFn setReleaseFreeMemoryFn(ReleaseFreeMemoryFn fn)
{
    const ReleaseFreeMemoryFn previous = g_releaseFreeMemory;
    g_releaseFreeMemory = fn ? fn : &trimHeap;
    return previous;
}

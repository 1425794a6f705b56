#include "support/Allocator.h"

#include <cstdlib>  // defines __GLIBC__ under the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool tuneAllocator()
{
#if defined(__GLIBC__)
    bool ok = mallopt(M_MXFAST, 0) == 1;
    ok = mallopt(M_TRIM_THRESHOLD, static_cast<int>(allocator_settings::kTrimThreshold)) == 1 && ok;
    ok = mallopt(M_TOP_PAD, static_cast<int>(allocator_settings::kTopPad)) == 1 && ok;
    return ok;
#else
    return false;
#endif
}

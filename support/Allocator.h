#pragma once
// Settings of the C run time's allocator for the whole process, made once at start-up before
// anything large is allocated.
//
// A line set of a few hundred thousand lines is some ten small blocks per line. With the
// allocator's defaults, freeing such a set leaves most of those blocks in its fast lists, and
// the next large request or large free then merges them all in one pass over the whole freed
// range, which for a set larger than the caches costs more per line the larger the set; and
// the freed top of the heap is handed back to the system at once, so the next set touches
// every page afresh. tuneAllocator turns the fast lists off (small blocks still go through the
// per-thread caches; a freed block is merged with its neighbours while they are still in the
// cache) and keeps a freed heap top of up to kTrimThreshold bytes for the next set, growing the
// heap kTopPad bytes at a time.
#include <cstddef>

namespace allocator_settings {
constexpr std::size_t kTrimThreshold = std::size_t{256} << 20;
constexpr std::size_t kTopPad = std::size_t{16} << 20;
}  // namespace allocator_settings

// Applies the settings above; true when the allocator took them all (false under an allocator
// without these settings, e.g. a sanitizer's, which is left as it is). Calling it again is
// harmless.
bool tuneAllocator();

// Hands the memory that the heap holds free back to the system (malloc_trim under the GNU C
// library; nothing elsewhere). The allocator keeps freed blocks in the middle of its heap, and
// the top up to kTrimThreshold, for the next request: after a large document has gone that is
// hundreds of megabytes resident that nothing uses. Run when a document's window has gone.
void releaseFreeMemory();

// The function releaseFreeMemory calls (malloc_trim(0) by default); tests put a recorder in its
// place. Returns the one it replaces; null restores the default.
using ReleaseFreeMemoryFn = void (*)();
ReleaseFreeMemoryFn setReleaseFreeMemoryFn(ReleaseFreeMemoryFn fn);

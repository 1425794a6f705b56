/*
 * Hands out fixed-size mesh items and large scratch arrays from anonymous mappings aligned to 2
 * MiB and advised for huge pages. allocate reuses a freed item from the free list first, otherwise
 * carves the next item from the newest block, mapping a new block when too little is left.
 * deallocate pushes the item back onto the free list, and once the live count reaches zero every
 * block is unmapped and the pool starts over. A spin lock guards all pool state, and under
 * AddressSanitizer the free and not-yet-carved bytes are poisoned.
 */
#include "mesh3d/core/MeshItemPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QM_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QM_POISON(p, n) ((void)(p), (void)(n))
#define QM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr std::size_t hugePage = std::size_t(2) << 20;
constexpr std::size_t firstBlockBytes = hugePage;
constexpr std::size_t largestBlockBytes = std::size_t(64) << 20;

// An anonymous mapping of `bytes` (a multiple of 2 MiB) starting on a 2 MiB boundary, advised
// for huge pages; null when the system refuses.
char* mapBlock(std::size_t bytes)
{
    // Maps 2 MiB more than asked so that a 2 MiB-aligned run of `bytes` always fits inside, then
    // unmaps the unused head and tail.
    void* raw = mmap(nullptr, bytes + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + hugePage - 1) & ~(hugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    // Example: with start at 0x201000, aligned is 0x400000, so 0x1FF000 bytes are cut from the
    // head and 0x1000 from the tail.
    const std::uintptr_t tail = start + bytes + hugePage - (aligned + bytes);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<char*>(aligned);
}

}  // namespace

MeshItemPool::MeshItemPool(std::size_t itemSize)
    : m_itemSize((std::max(itemSize, sizeof(FreeItem)) + alignof(std::max_align_t) - 1) &
                 ~(alignof(std::max_align_t) - 1)),
      m_nextBlockBytes(firstBlockBytes)
{
}

void MeshItemPool::lock()
{
    // Spins until the flag is free; the acquire here pairs with the release in unlock.
    while (m_lock.test_and_set(std::memory_order_acquire)) {
    }
}

void MeshItemPool::unlock()
{
    m_lock.clear(std::memory_order_release);
}

void* MeshItemPool::allocate()
{
    lock();
    void* item = nullptr;
    if (m_free) {
        QM_UNPOISON(m_free, m_itemSize);
        item = m_free;
        m_free = m_free->next;
    } else {
        if (m_end - m_next < static_cast<std::ptrdiff_t>(m_itemSize))
            addBlock();
        // Checked again because addBlock leaves the block unchanged when the mapping fails or
        // recording it throws.
        if (m_end - m_next >= static_cast<std::ptrdiff_t>(m_itemSize)) {
            item = m_next;
            m_next += m_itemSize;
            QM_UNPOISON(item, m_itemSize);
        }
    }
    if (item)
        ++m_live;
    unlock();
    // Thrown only after unlock, so a failed allocation never leaves the pool locked.
    if (!item)
        throw std::bad_alloc();
    return item;
}

void MeshItemPool::deallocate(void* item)
{
    if (!item)
        return;
    lock();
    FreeItem* slot = static_cast<FreeItem*>(item);
    slot->next = m_free;
    m_free = slot;
    QM_POISON(item, m_itemSize);
    // The free list points into the blocks, so releaseBlocks discards it along with them.
    if (--m_live == 0)
        releaseBlocks();
    unlock();
}

void MeshItemPool::addBlock()
{
    // Block sizes run 2, 4, 8, 16, 32, then 64 MiB, but a block is always large enough for one
    // item rounded up to 2 MiB.
    const std::size_t bytes = std::max(m_nextBlockBytes, (m_itemSize + hugePage - 1) & ~(hugePage - 1));
    char* block = mapBlock(bytes);
    if (!block)
        return;
    try {
        m_blocks.push_back(Block{block, bytes});
    } catch (...) {
        // If the block cannot be recorded it is unmapped here, since releaseBlocks could never
        // free it.
        munmap(block, bytes);
        return;
    }
    QM_POISON(block, bytes);
    m_next = block;
    m_end = block + bytes;
    m_nextBlockBytes = std::min(2 * m_nextBlockBytes, largestBlockBytes);
}

// Every item is free: the blocks go back to the system and the pool starts afresh.
void MeshItemPool::releaseBlocks()
{
    for (const Block& b : m_blocks) {
        QM_UNPOISON(b.begin, b.bytes);
        munmap(b.begin, b.bytes);
    }
    m_blocks.clear();
    m_free = nullptr;
    m_next = m_end = nullptr;
    m_nextBlockBytes = firstBlockBytes;
}

namespace {

// What the C heap adds to a large block it maps (the chunk header and its rounding).
constexpr std::size_t heapChunkOverhead = 32;

}  // namespace

void adviseHugePages(const void* p, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t end = start + bytes;
    std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    // A start at most 32 bytes past a 2 MiB boundary counts its whole page; for example, boundary
    // + 16 advises from that boundary.
    if (start - (start & ~(hugePage - 1)) <= heapChunkOverhead)
        first = start & ~(hugePage - 1);
    std::uintptr_t last = end & ~(hugePage - 1);
    if (((end + hugePage - 1) & ~(hugePage - 1)) - end <= heapChunkOverhead)
        last = (end + hugePage - 1) & ~(hugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

std::size_t hugePageCount(std::size_t n, std::size_t elementSize)
{
    const std::size_t bytes = n * elementSize;
    // Below 1 MiB, a zero element size, or an n * elementSize that overflows, the count is
    // returned unchanged.
    if (elementSize == 0 || bytes < (std::size_t(1) << 20) || bytes / elementSize != n)
        return n;
    // Example: 1,000,000 eight-byte elements plus 32 bytes round up to 8,388,608 bytes; taking 32
    // back off leaves room for 1,048,572 elements.
    const std::size_t whole = ((bytes + heapChunkOverhead + hugePage - 1) & ~(hugePage - 1)) - heapChunkOverhead;
    return std::max(n, whole / elementSize);
}

namespace {

// Arrays from this size on are mapped on their own.
constexpr std::size_t hugeArrayBytes = std::size_t(1) << 20;

std::size_t mappedBytes(std::size_t bytes)
{
    return (bytes + hugePage - 1) & ~(hugePage - 1);
}

}  // namespace

void* allocateHugeArray(std::size_t bytes)
{
    if (bytes < hugeArrayBytes)
        return ::operator new(bytes);
    void* p = mapBlock(mappedBytes(bytes));
    if (!p)
        throw std::bad_alloc();
    return p;
}

void freeHugeArray(void* p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    // The caller must pass the same byte count it allocated with, so the same path is taken and
    // the mapping length matches.
    if (bytes < hugeArrayBytes)
        ::operator delete(p);
    else
        munmap(p, mappedBytes(bytes));
}

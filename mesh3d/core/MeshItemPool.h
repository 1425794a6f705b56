#pragma once
// Storage of the mesh items (vertices, halfedge pairs, facets). The halfedge structure allocates
// every item on its own; a 1M-triangle mesh makes about three million of them. Taken one by one
// from the C heap they cost an allocator call each and, above all, a first touch of every fresh
// 4 KiB page: that touch dominated the load of large meshes. MeshItemPool hands out items of one
// size from large blocks aligned to 2 MiB that ask the kernel for huge pages, keeps freed items
// for reuse and gives every block back to the system when its last item is freed.
//
// MeshItemAllocator is the allocator the mesh's halfedge structure is instantiated with.
//
// The large arrays of a load (file bytes, parsed lists, lookup tables, vertex buffers) have the
// same first-touch cost: reserveHugePages reserves a vector's room and asks for huge pages for it.
#include <atomic>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

class MeshItemPool {
public:
    explicit MeshItemPool(std::size_t itemSize);
    MeshItemPool(const MeshItemPool&) = delete;
    MeshItemPool& operator=(const MeshItemPool&) = delete;

    void* allocate();
    void deallocate(void* item);

    std::size_t itemSize() const { return m_itemSize; }
    std::size_t liveItems() const { return m_live; }
    std::size_t blockCount() const { return m_blocks.size(); }

    // The pool that serves items of T (one per item type, never destroyed: meshes that outlive
    // static destruction can still free their items).
    template <class T>
    static MeshItemPool& of()
    {
        static MeshItemPool* pool = new MeshItemPool(sizeof(T));
        return *pool;
    }

private:
    struct FreeItem {
        FreeItem* next;
    };
    struct Block {
        char* begin;
        std::size_t bytes;
    };

    void addBlock();
    void releaseBlocks();
    void lock();
    void unlock();

    std::size_t m_itemSize;
    FreeItem* m_free = nullptr;
    char* m_next = nullptr;  // unused part of the newest block
    char* m_end = nullptr;
    std::size_t m_live = 0;
    std::vector<Block> m_blocks;
    std::size_t m_nextBlockBytes;
    std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
};

// The allocator of the mesh items: single items come from the item type's pool, arrays (the
// halfedge structure asks for none) from the C++ heap.
template <class T>
class MeshItemAllocator {
public:
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    template <class U>
    struct rebind {
        using other = MeshItemAllocator<U>;
    };

    MeshItemAllocator() noexcept = default;
    template <class U>
    MeshItemAllocator(const MeshItemAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n == 1)
            return static_cast<T*>(MeshItemPool::of<T>().allocate());
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1)
            MeshItemPool::of<T>().deallocate(p);
        else
            ::operator delete(p);
    }
    // The halfedge structure's lists construct and destroy through the allocator.
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    void destroy(U* p)
    {
        p->~U();
    }

    friend bool operator==(const MeshItemAllocator&, const MeshItemAllocator&) noexcept { return true; }
    friend bool operator!=(const MeshItemAllocator&, const MeshItemAllocator&) noexcept { return false; }
};

// Large arrays mapped on their own, aligned to 2 MiB and advised for huge pages (smaller ones come
// from the C++ heap). For the scratch arrays of a load; the pages go back to the system when the
// array is freed.
void* allocateHugeArray(std::size_t bytes);
void freeHugeArray(void* p, std::size_t bytes) noexcept;

template <class T>
class HugeArrayAllocator {
public:
    using value_type = T;

    HugeArrayAllocator() noexcept = default;
    template <class U>
    HugeArrayAllocator(const HugeArrayAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocateHugeArray(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { freeHugeArray(p, n * sizeof(T)); }

    friend bool operator==(const HugeArrayAllocator&, const HugeArrayAllocator&) noexcept { return true; }
    friend bool operator!=(const HugeArrayAllocator&, const HugeArrayAllocator&) noexcept { return false; }
};

template <class T>
using HugeArray = std::vector<T, HugeArrayAllocator<T>>;

// Asks the kernel to back the 2 MiB pages of [p, p + bytes) with huge pages when they are first
// touched: the whole pages inside the range, and the pages the range misses only by a heap
// chunk's header at either end. Only a hint: nothing changes where huge pages are not available.
void adviseHugePages(const void* p, std::size_t bytes);

// The element count from `n` on whose array the C heap maps as whole 2 MiB pages (arrays from
// 1 MiB on; smaller counts come back as they are).
std::size_t hugePageCount(std::size_t n, std::size_t elementSize);

// v.reserve(n) with the room rounded up to whole 2 MiB pages and huge pages advised for it, when
// v had to grow.
template <class Vector>
void reserveHugePages(Vector& v, std::size_t n)
{
    if (n <= v.capacity())
        return;
    v.reserve(hugePageCount(n, sizeof(*v.data())));
    adviseHugePages(v.data(), v.capacity() * sizeof(*v.data()));
}

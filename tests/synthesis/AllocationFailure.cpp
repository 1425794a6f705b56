// This program's own operator new and delete (on malloc and free), so that a test can make an
// allocation fail at a chosen moment.
#include "tests/synthesis/AllocationFailure.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/types.h>

namespace {

// Allocations left until the failing one; 0 means disarmed.
std::atomic<long long> g_failAfter{0};

void* allocate(std::size_t size)
{
    // fetch_sub returns the old value, so the call taking it from 1 to 0 throws: n = 3 fails the
    // third allocation, and later ones see 0 and succeed.
    if (g_failAfter.load(std::memory_order_relaxed) > 0 && g_failAfter.fetch_sub(1) == 1)
        throw std::bad_alloc();
    // A zero-byte request still needs a distinct non-null pointer, so it asks malloc for one byte.
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* p = std::malloc(size))
            return p;
        // As with the standard operator new, the installed new-handler is called and malloc
        // retried until one succeeds or no handler remains.
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

// The nothrow forms turn the injected failure into a null return.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Every delete form frees with free, matching the malloc in allocate.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace synthtest {

void failAllocationAfter(long long n)
{
    // Negative counts disarm like 0.
    g_failAfter.store(n > 0 ? n : 0);
}

FailAllocationAtErrorText::FailAllocationAtErrorText(const char* part, long long n)
    : m_part(part), m_n(n), m_saved(stderr)
{
    cookie_io_functions_t io{};
    // The lambda captures nothing, so it converts to the plain function pointer fopencookie needs;
    // the object arrives as the cookie.
    io.write = [](void* cookie, const char* data, size_t size) -> ssize_t {
        auto* self = static_cast<FailAllocationAtErrorText*>(cookie);
        if (!self->m_armed) {
            // Looked for without allocating: the arming must be the last thing done here.
            const size_t k = std::strlen(self->m_part);
            // The part is found only when it lies within one write call.
            for (size_t i = 0; i + k <= size; ++i)
                if (std::memcmp(data + i, self->m_part, k) == 0) {
                    self->m_armed = true;
                    failAllocationAfter(self->m_n);
                    break;
                }
        }
        // Claiming every byte written keeps the C library from seeing an error while the text is
        // discarded.
        return static_cast<ssize_t>(size);
    };
    FILE* stream = fopencookie(this, "w", io);
    if (stream) {
        // Unbuffered, each output call reaches write at once, so arming happens during the
        // operation rather than at a later flush.
        setvbuf(stream, nullptr, _IONBF, 0);
        m_stream = stream;
        // Only on success is stderr replaced; otherwise output goes to the old stream and nothing
        // ever arms.
        stderr = stream;
    }
}

FailAllocationAtErrorText::~FailAllocationAtErrorText()
{
    // Disarmed first so the teardown allocates normally, and stderr is restored before its
    // replacement is closed.
    failAllocationAfter(0);
    stderr = static_cast<FILE*>(m_saved);
    if (m_stream)
        std::fclose(static_cast<FILE*>(m_stream));
}

}  // namespace synthtest

/*
 * Replaces the C allocator and the global operator new and delete, and forwards to glibc. Requests
 * that succeed pass through noteAllocation and releases through noteRelease, which keep a count
 * per thread and a process-wide sum of live bytes. An AllocationCounter switches the count on for
 * its own thread; the byte sum runs whether or not one exists.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>
#include <new>

// glibc's own entry points, so the replacements below can forward to them.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
// Constant initialisers make these usable from the first allocation, before any constructor has
// run.
thread_local bool countingHere = false;
thread_local int64_t allocationsHere = 0;
std::atomic<int64_t> liveBytes{ 0 };

void noteAllocation (void* p)
{
    if (p == nullptr)
        return;
    if (countingHere)
        ++allocationsHere;
    // Books the usable size, which may exceed the request, because noteRelease can read the same
    // figure back from the pointer alone.
    liveBytes.fetch_add ((int64_t) malloc_usable_size (p), std::memory_order_relaxed);
}

void noteRelease (void* p)
{
    if (p != nullptr)
        liveBytes.fetch_sub ((int64_t) malloc_usable_size (p), std::memory_order_relaxed);
}

void* allocate (size_t size)
{
    // A size of 0 becomes 1, so null from here means failure.
    void* p = __libc_malloc (size == 0 ? 1 : size);
    noteAllocation (p);
    return p;
}

void* allocateAligned (size_t size, size_t alignment)
{
    void* p = __libc_memalign (alignment, size == 0 ? 1 : size);
    noteAllocation (p);
    return p;
}

void release (void* p)
{
    // Must come before the free, since the size is read from the block itself.
    noteRelease (p);
    __libc_free (p);
}
} // namespace

// JUCE's HeapBlock and many C libraries call the C allocator directly, so it is counted too.
extern "C"
{
    void* malloc (size_t size)
    {
        return allocate (size);
    }

    void* calloc (size_t count, size_t size)
    {
        void* p = __libc_calloc (count, size);
        noteAllocation (p);
        return p;
    }

    void* realloc (void* old, size_t size)
    {
        // The old block may be gone after the call, so its bytes are taken off first. If the call
        // fails they are put back; with size 0 glibc has freed the block, so they stay off. A
        // successful resize counts as one allocation, even in place.
        noteRelease (old);
        void* p = __libc_realloc (old, size);
        if (p == nullptr && old != nullptr && size != 0)
            liveBytes.fetch_add ((int64_t) malloc_usable_size (old), std::memory_order_relaxed);
        noteAllocation (p);
        return p;
    }

    void free (void* p)
    {
        release (p);
    }

    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        *out = allocateAligned (size, alignment);
        return *out != nullptr ? 0 : ENOMEM;
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        return allocateAligned (size, alignment);
    }

    void* memalign (size_t alignment, size_t size)
    {
        return allocateAligned (size, alignment);
    }
}

void* operator new (size_t size)
{
    if (void* p = allocate (size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    return operator new (size);
}

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

void* operator new (size_t size, std::align_val_t alignment)
{
    if (void* p = allocateAligned (size, (size_t) alignment))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size, std::align_val_t alignment)
{
    return operator new (size, alignment);
}

void operator delete (void* p) noexcept
{
    release (p);
}

void operator delete[] (void* p) noexcept
{
    release (p);
}

void operator delete (void* p, size_t) noexcept
{
    release (p);
}

void operator delete[] (void* p, size_t) noexcept
{
    release (p);
}

// glibc's free takes memalign blocks too, so the aligned forms share the same path.
void operator delete (void* p, std::align_val_t) noexcept
{
    release (p);
}

void operator delete[] (void* p, std::align_val_t) noexcept
{
    release (p);
}

void operator delete (void* p, size_t, std::align_val_t) noexcept
{
    release (p);
}

void operator delete[] (void* p, size_t, std::align_val_t) noexcept
{
    release (p);
}

namespace hextune::testing
{

// Resets the count before switching it on. Both belong to the thread and not to the object, so
// counters on one thread must not overlap.
AllocationCounter::AllocationCounter()
{
    allocationsHere = 0;
    countingHere = true;
}

AllocationCounter::~AllocationCounter()
{
    countingHere = false;
}

int64_t AllocationCounter::getAllocations() const
{
    return allocationsHere;
}

int64_t liveHeapBytes()
{
    return liveBytes.load();
}

} // namespace hextune::testing

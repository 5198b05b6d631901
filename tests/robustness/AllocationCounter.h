#pragma once

#include <cstddef>
#include <cstdint>

namespace hextune::testing
{

// Counts heap allocations made on the calling thread between start() and stop(). The binary that links
// AllocationCounter.cpp replaces operator new/delete and the C allocator for the whole process.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    int64_t getAllocations() const;
};

// Bytes currently allocated by the whole process through the replaced allocators.
int64_t liveHeapBytes();

} // namespace hextune::testing

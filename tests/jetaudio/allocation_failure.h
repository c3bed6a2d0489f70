#pragma once
// Makes the program's operator new fail while an instance is alive: every allocation from
// `minimumBytes` to `maximumBytes` (default: all from 0 up) throws std::bad_alloc, or answers
// null for the nothrow forms. The test program links allocation_failure.cpp, which replaces the global
// allocation functions. Only operator new is affected; the system's own heap is not.

#include <cstddef>
#include <cstdint>

namespace corvane::test {

class FailAllocations {
public:
    explicit FailAllocations(std::size_t minimumBytes = 0, std::size_t maximumBytes = SIZE_MAX);
    ~FailAllocations();
    FailAllocations(const FailAllocations&) = delete;
    FailAllocations& operator=(const FailAllocations&) = delete;
    // Allocations refused so far under this instance.
    static std::size_t refused();
};

}  // namespace corvane::test

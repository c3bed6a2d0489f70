#pragma once
// Allocation failures on demand, for tests of out-of-memory paths. A test program that links
// corvane_failing_allocator gets replaced global allocation functions (every form of
// operator new and delete, on malloc and free); while a guard below lives, the allocations it
// names fail: the throwing forms throw std::bad_alloc, the nothrow forms answer null. Only
// operator new is affected, not malloc or the system's own heaps. Counters are atomic, so a
// guard also covers the threads the code under test starts.

#include <cstddef>
#include <cstdint>

namespace corvane::test {

// Every allocation of minimumBytes ... maximumBytes fails while this lives (by default all).
class FailAllocations {
public:
    explicit FailAllocations(std::size_t minimumBytes = 0, std::size_t maximumBytes = SIZE_MAX);
    ~FailAllocations();
    FailAllocations(const FailAllocations&) = delete;
    FailAllocations& operator=(const FailAllocations&) = delete;
};

// The next `granted` allocations succeed, every later one fails while this lives: run an
// operation with granted = 0, 1, 2, ... to fail each of its allocations in turn.
class FailAfter {
public:
    explicit FailAfter(long granted);
    ~FailAfter();
    FailAfter(const FailAfter&) = delete;
    FailAfter& operator=(const FailAfter&) = delete;
};

// Allocations asked for and refused since the latest guard began.
std::size_t allocationAttempts();
std::size_t refusedAllocations();
// Allocations made through operator new and not yet freed, since the program started.
long liveAllocations();

}  // namespace corvane::test

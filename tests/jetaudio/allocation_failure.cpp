/*
 * Routes the replaced operator new forms through one malloc-based function that refuses sizes
 * inside a range held in process-wide atomics. FailAllocations sets the range when built and lifts
 * it when destroyed. Since all threads and instances share that one range, instances must not
 * overlap: the end of an inner one would also end the outer one's refusals.
 */
#include "tests/jetaudio/allocation_failure.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> failFrom{SIZE_MAX};
std::atomic<std::size_t> failUpTo{SIZE_MAX};
std::atomic<std::size_t> refusedCount{0};

void* allocate(std::size_t size) noexcept {
    if (size >= failFrom.load(std::memory_order_relaxed) &&
        size <= failUpTo.load(std::memory_order_relaxed)) {
        refusedCount.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    // malloc(0) may answer null, which would pass for a failed allocation.
    return std::malloc(size > 0 ? size : 1);
}

void* allocateOrThrow(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace corvane::test {

FailAllocations::FailAllocations(std::size_t minimumBytes, std::size_t maximumBytes) {
    refusedCount.store(0, std::memory_order_relaxed);
    failUpTo.store(maximumBytes, std::memory_order_relaxed);
    // Stored last, because the lower bound is what switches refusal on.
    failFrom.store(minimumBytes, std::memory_order_relaxed);
}
// The count stays readable until the next instance resets it.
FailAllocations::~FailAllocations() { failFrom.store(SIZE_MAX, std::memory_order_relaxed); }
std::size_t FailAllocations::refused() { return refusedCount.load(std::memory_order_relaxed); }

}  // namespace corvane::test

// The replaced allocation functions; the library's operator delete frees with free().
void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

/*
 * Puts the global operators new and delete on malloc and free and lets tests make chosen
 * allocations fail. The operators new defined here go through allocate(), which counts the attempt
 * and asks refuses() before calling malloc; the operators delete go through release(). The guards
 * never touch memory themselves: they only set the shared atomic limits on construction and lift
 * them on destruction.
 */
#include "tests/support/failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Sizes that fail: failFrom ... failUpTo (none while failFrom is SIZE_MAX).
std::atomic<std::size_t> failFrom{SIZE_MAX};
std::atomic<std::size_t> failUpTo{SIZE_MAX};
// Allocations still granted before every one fails; negative: no such limit.
std::atomic<long> granted{-1};
std::atomic<std::size_t> attempts{0};
std::atomic<std::size_t> refused{0};
// Not reset by the guards, since blocks allocated before a guard may be freed during it.
std::atomic<long> live{0};

void startCounting() {
    attempts.store(0, std::memory_order_relaxed);
    refused.store(0, std::memory_order_relaxed);
}

// The size range is checked first, so a request refused by size uses up no grant. With 2 granted,
// two requests lower the count to 0 and the third is refused.
bool refuses(std::size_t size) {
    if (size >= failFrom.load(std::memory_order_relaxed) &&
        size <= failUpTo.load(std::memory_order_relaxed)) {
        return true;
    }
    long left = granted.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0) return true;
        // A failed exchange reloads left and the loop checks it again, so two threads cannot take
        // the same grant.
        if (granted.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) break;
    }
    return false;
}

void* allocate(std::size_t size) noexcept {
    attempts.fetch_add(1, std::memory_order_relaxed);
    if (refuses(size)) {
        refused.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    // malloc(0) may return null, but operator new must return a real pointer for size zero.
    void* p = std::malloc(size != 0 ? size : 1);
    if (p != nullptr) live.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void* allocateOrThrow(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

// GCC cannot tell that these pointers came from malloc in allocate() and warns about a
// mismatch; AddressSanitizer checks the real pairing.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void release(void* p) noexcept {
    // Deleting null is legal and must not lower the live count.
    if (p == nullptr) return;
    live.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

namespace corvane::test {

FailAllocations::FailAllocations(std::size_t minimumBytes, std::size_t maximumBytes) {
    startCounting();
    failUpTo.store(maximumBytes, std::memory_order_relaxed);
    failFrom.store(minimumBytes, std::memory_order_relaxed);
}
FailAllocations::~FailAllocations() { failFrom.store(SIZE_MAX, std::memory_order_relaxed); }

FailAfter::FailAfter(long grantedAllocations) {
    startCounting();
    granted.store(grantedAllocations, std::memory_order_relaxed);
}
FailAfter::~FailAfter() { granted.store(-1, std::memory_order_relaxed); }

std::size_t allocationAttempts() { return attempts.load(std::memory_order_relaxed); }
std::size_t refusedAllocations() { return refused.load(std::memory_order_relaxed); }
long liveAllocations() { return live.load(std::memory_order_relaxed); }

}  // namespace corvane::test

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
// Called by the language when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

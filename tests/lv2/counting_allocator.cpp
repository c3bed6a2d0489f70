/*
 * Routes the program's heap requests through a counter that advances only while a scope is open.
 * An AllocationCount resets the shared total and raises `open`; noteAllocation, reached from the
 * replaced malloc family and from the operator new helpers, adds one when `open` is above zero.
 * Both counters are process-wide atomics, so requests from other threads count as well. Each
 * construction resets the one total, so a second scope opened inside a first also wipes the outer
 * scope's count. The matching delete forms end in std::free and count nothing.
 */
#include "tests/lv2/counting_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_COUNT_MALLOC 0
#else
#define CORVANE_COUNT_MALLOC 1
#endif

namespace corvane::lv2_test {
namespace {

// Constant-initialised, so both counters are valid even for malloc calls made before dynamic
// initialisation has begun.
std::atomic<int> open{0};
std::atomic<int64_t> allocations{0};

// Must not allocate itself: it runs inside malloc, and an allocation here would re-enter it.
void noteAllocation() {
    if (open.load(std::memory_order_relaxed) > 0)
        allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

AllocationCount::AllocationCount() {
    allocations.store(0);
    open.fetch_add(1);
}

AllocationCount::~AllocationCount() { open.fetch_sub(1); }

int64_t AllocationCount::count() const { return allocations.load(); }

bool countsMalloc() { return CORVANE_COUNT_MALLOC != 0; }

}  // namespace corvane::lv2_test

#if CORVANE_COUNT_MALLOC
// glibc lets a program replace malloc, calloc and realloc; free and the rest stay glibc's,
// which is consistent because these hand every request on to glibc's allocator.
extern "C" {
// glibc's own entry points; calling std::malloc from the replacement below would recurse without
// end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size) {
    corvane::lv2_test::noteAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    corvane::lv2_test::noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    corvane::lv2_test::noteAllocation();
    return __libc_realloc(block, size);
}
}
#endif

namespace {

void* allocate(std::size_t size) {
    // The replaced malloc counts this one already when it is in place.
    if (!CORVANE_COUNT_MALLOC) corvane::lv2_test::noteAllocation();
    // A zero-size new must still give a non-null block, while malloc(0) may return null, so one
    // byte is requested instead.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

// Counts here in every build, because aligned_alloc is not among the replaced functions.
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    corvane::lv2_test::noteAllocation();
    const std::size_t align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment, as C11's aligned_alloc asks: 20 bytes at alignment
    // 16 become (20 + 15) / 16 * 16 = 32. Size 0 stays 0, and the next line then requests one full
    // alignment unit.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return block;
    throw std::bad_alloc();
}

}  // namespace

// Through std::malloc, so that under a sanitizer its bookkeeping sees every block.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The nothrow forms share the throwing helper and turn its bad_alloc into null, so a failed
    // request is counted too.
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try { return allocateAligned(size, alignment); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try { return allocateAligned(size, alignment); } catch (...) { return nullptr; }
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
// Memory from aligned_alloc is released with plain free, so the aligned forms need no separate
// path.
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}

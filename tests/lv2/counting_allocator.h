#pragma once
// Counts the allocations made while a scope is open, on any thread, through a replaced global
// operator new (every form) and, outside sanitizer builds, replaced malloc, calloc and realloc
// that hand on to the C library's own allocator. Linking counting_allocator.cpp into a test
// program replaces them for the whole program, plug-ins it loads included.

#include <cstdint>

namespace corvane::lv2_test {

class AllocationCount {
public:
    AllocationCount();   // starts counting from zero
    ~AllocationCount();  // stops counting
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    int64_t count() const;
};

// Whether malloc and its kin are counted too (not under a sanitizer, which owns them).
bool countsMalloc();

}  // namespace corvane::lv2_test

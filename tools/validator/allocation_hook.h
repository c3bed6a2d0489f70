#pragma once
// Counts the heap allocations one module makes, without a special build of it: the module's
// import table entries for the C runtime's and the system's allocation functions are pointed
// at counting wrappers, which pass every call on. The DLL under test is linked statically
// against its C++ runtime, so its operator new ends in one of these imports too.
//
// Counting is off until start(); stop() returns the number counted since start().
#include <windows.h>

#include <cstdint>

namespace corvane::validator {

class AllocationHook {
public:
    // Patches `module`'s imports; false when it has none of the functions to count.
    bool install(HMODULE module);
    // Puts the original entries back.
    void remove();
    ~AllocationHook() { remove(); }

    static void start();
    static int64_t stop();
    // How many import entries were redirected.
    int patchedEntries() const { return patched; }

private:
    struct Patch {
        void** entry;
        void* original;
    };
    Patch patches[32] = {};
    int patched = 0;
};

}  // namespace corvane::validator

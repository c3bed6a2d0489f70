// Our own import slot for kernel32's GetTickCount64, which Windows XP does not have.
//
// The statically linked thread library (winpthreads, pulled in by the C++ runtime) calls
// GetTickCount64 through the import slot __imp__GetTickCount64@0. This object defines that
// slot itself, so the linker takes no import of GetTickCount64 from kernel32 and the DLL and
// the tray manager still load on XP. The first call looks the function up at run time and
// keeps it in the slot; where it is missing (XP), GetTickCount extended to 64 bits takes its
// place.
//
// This file must be linked as an object (not from an archive): the thread library refers to
// the slot only after every archive of ours has been searched. cmake/CorvaneShippedFiles.cmake
// links it into every shipped Windows file.
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace {
using TickCount64 = ULONGLONG(WINAPI*)();
ULONGLONG WINAPI firstTickCount64();
}  // namespace

// The slot under the name the import would have (i686 names a stdcall function _name@bytes,
// its import slot adds __imp_ in front); it must be visible to the linker.
extern "C" {
TickCount64 tickCount64Slot __asm__("__imp__GetTickCount64@0") = &firstTickCount64;
}

namespace {

// Milliseconds since the first call, plus GetTickCount's value then: every step is the
// difference of two 32-bit readings, which stays right across GetTickCount's wrap after
// 49.7 days (as long as some thread asks once in that time; the thread library asks on every
// timed wait). A reading older than the stored one (another thread got in between) leaves
// the count where it is, so the count never goes back.
std::atomic<uint64_t> extendedTicks{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free);

ULONGLONG WINAPI extendedTickCount() {
    const uint32_t now = GetTickCount();
    uint64_t seen = extendedTicks.load();
    for (;;) {
        const uint32_t step = now - static_cast<uint32_t>(seen);
        if (seen != 0 && step >= 0x80000000u) return seen;
        // 0 marks "never read"; a first reading of 0 counts as 1.
        const uint64_t next = seen != 0 ? seen + step : (now != 0 ? now : 1);
        if (extendedTicks.compare_exchange_weak(seen, next)) return next;
    }
}

ULONGLONG WINAPI firstTickCount64() {
    TickCount64 function = &extendedTickCount;
    if (const HMODULE kernel = GetModuleHandleA("kernel32.dll")) {
        if (FARPROC found = GetProcAddress(kernel, "GetTickCount64")) {
            function = reinterpret_cast<TickCount64>(reinterpret_cast<void*>(found));
        }
    }
    __atomic_store_n(&tickCount64Slot, function, __ATOMIC_RELEASE);
    return function();
}

}  // namespace

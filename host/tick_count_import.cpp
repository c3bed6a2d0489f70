// Our own import slot for kernel32's GetTickCount64, which Windows XP does not have.
//
// The statically linked thread library (winpthreads, pulled in by the C++ runtime) calls
// GetTickCount64 through the import slot __imp__GetTickCount64@0. This object defines that
// slot itself, so the linker takes no import of GetTickCount64 from kernel32 and the DLL and
// the tray manager still load on XP. The first call looks the function up at run time and
// keeps it in the slot; where it is missing (XP), GetTickCount extended to 64 bits
// (host/tick_extension.h) takes its place.
//
// This file must be linked as an object (not from an archive): the thread library refers to
// the slot only after every archive of ours has been searched. cmake/CorvaneShippedFiles.cmake
// links it into every shipped Windows file.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "host/tick_extension.h"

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

std::atomic<uint64_t> extendedTicks{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free);

ULONGLONG WINAPI extendedTickCount() {
    return corvane::extendTickCount(extendedTicks, GetTickCount());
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

#include "tests/support/gui/resource_count.h"

#include <cstdint>

namespace corvane::gui_test {
namespace {

// GDI and USER handles carry their table index in the low 16 bits; a handle value with the
// high word 0 names the entry at that index whatever its generation.
constexpr std::uintptr_t kHandleTableSize = 0x10000;
// Kernel handles are multiples of 4, handed out lowest free value first, so a test process's
// handles sit close together at the bottom of the range. Each probe is a round trip to the
// server, so the walk stops after a long run of free values instead of at the range's end.
constexpr std::uintptr_t kKernelHandleLimit = 0x1000000;
constexpr std::uintptr_t kKernelFreeRunEnd = 256;

BOOL CALLBACK countChild(HWND, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

BOOL CALLBACK countOwnTopLevel(HWND window, LPARAM counter) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<int*>(counter);
        EnumChildWindows(window, countChild, counter);
    }
    return TRUE;
}

}  // namespace

int gdiObjectCount() {
    int count = 0;
    for (std::uintptr_t value = 1; value < kHandleTableSize; ++value)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(value)) != 0) ++count;
    return count;
}

int userObjectCount() {
    int count = 0;
    EnumWindows(countOwnTopLevel, reinterpret_cast<LPARAM>(&count));
    for (std::uintptr_t value = 2; value < kHandleTableSize; value += 2)
        if (IsMenu(reinterpret_cast<HMENU>(value))) ++count;
    return count;
}

int kernelHandleCount() {
    int count = 0;
    DWORD flags = 0;
    std::uintptr_t freeRun = 0;
    for (std::uintptr_t value = 4; value < kKernelHandleLimit && freeRun < kKernelFreeRunEnd;
         value += 4) {
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            freeRun = 0;
        } else {
            ++freeRun;
        }
    }
    return count;
}

}  // namespace corvane::gui_test

#pragma once
// The tray manager's command window as the control block publishes it (control_block.h): the
// class and title the manager (veduvuvu.exe) gives it, and the handle as the block's
// managerWindow holds it. Everyone who publishes, reads or checks that window uses these:
// the plug-in, the manager itself, the host stand-ins and the tests.
//
// The block is memory that any process of the user can write, so a published value names a
// window only once IsWindow says so, and a window is our manager only when its class says so.
// Windows only; the block's layout itself is portable.

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "host/control_block.h"

namespace corvane {

inline constexpr const char* kManagerWindowClass = "CorvaneTrayManager";
inline constexpr const char* kManagerWindowTitle = "VESK manager";  // also its icon's tip

// Window handles are 32-bit values in the block, as they are in the i686 processes sharing it.
inline uint32_t managerWindowValue(HWND window) noexcept {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}
inline HWND managerWindowFromValue(uint32_t value) noexcept {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

// What managerWindow holds now, as a handle, window or not (null while none is published).
inline HWND publishedWindowHandle(const ControlBlock& block) noexcept {
    return managerWindowFromValue(block.managerWindow.load());
}

// The published manager window, or null while none is published or the value names no window.
inline HWND publishedManagerWindow(const ControlBlock& block) noexcept {
    const HWND window = publishedWindowHandle(block);
    return window != nullptr && IsWindow(window) ? window : nullptr;
}

// Whether the window is our tray manager's, not another program's that was published.
inline bool isOurTrayManager(HWND window) noexcept {
    char className[64] = {};
    return window != nullptr && GetClassNameA(window, className, sizeof className) != 0 &&
           std::strcmp(className, kManagerWindowClass) == 0;
}

}  // namespace corvane

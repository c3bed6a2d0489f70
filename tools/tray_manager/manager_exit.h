#pragma once
// Ending a running tray manager the way its menu does: its Exit command posted to its window,
// then a bounded wait for its process. Used by `veduvuvu --exit` and the jetAudio stand-in.

#include <windows.h>

#include "tools/tray_manager/menu_commands.h"

namespace corvane::tray_manager {

// False only when the manager's process was found and had not ended after `milliseconds`.
inline bool exitManager(HWND window, DWORD milliseconds) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Opened before the command is posted, so the process cannot be gone when it is looked up.
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    PostMessageA(window, WM_COMMAND, kExitCommand, 0);
    if (process == nullptr) return true;
    const bool ended = WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

}  // namespace corvane::tray_manager

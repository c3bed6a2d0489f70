#pragma once
// Starting the tray manager for a plug-in object: only the veduvuvu.exe in this library's own
// folder is ever run, by its full path, never a program of that name that the search path or
// the player's current folder would find.

#include <windows.h>

#include "host/control_block.h"

namespace corvane {

// The process of the started manager (the caller closes the handle), or null when there is no
// veduvuvu.exe beside this module or it cannot be started.
HANDLE startTrayManager() noexcept;

// True while the tray manager's single-instance lock exists: a manager is starting, serving or
// ending. Only looks; it never takes the lock. Inline: the tests that watch managers come and
// go ask the same question without linking the plug-in.
inline bool trayManagerLockExists() noexcept {
    const HANDLE lock = OpenMutexA(SYNCHRONIZE, FALSE, kTrayManagerLockName);
    if (lock == nullptr) return false;
    CloseHandle(lock);
    return true;
}

}  // namespace corvane

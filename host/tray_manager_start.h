#pragma once
// Starting the tray manager for a plug-in object: only the veduvuvu.exe in this library's own
// folder is ever run, by its full path, never a program of that name that the search path or
// the player's current folder would find.

#include <windows.h>

namespace corvane {

// The process of the started manager (the caller closes the handle), or null when there is no
// veduvuvu.exe beside this module or it cannot be started.
HANDLE startTrayManager() noexcept;

// True while the tray manager's single-instance lock exists: a manager is starting, serving or
// ending. Only looks; it never takes the lock.
bool trayManagerLockExists() noexcept;

}  // namespace corvane

// Entry point of corvane_headphones.dll. The library has no start-up or shut-down work of its
// own: its few objects of static lifetime are constructed and destroyed by the C++ runtime
// around this call, and everything else waits until a host calls an export.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// Copied into the tests' folders as "veduvuvu.exe" where the plug-in must never look for its
// manager (the current folder, a folder on the search path). Run, it leaves a file
// "planted_probe_ran" in its own folder.
#include <windows.h>

#include <string>

int main() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string marker(path, length);
    marker.erase(marker.find_last_of("\\/") + 1);
    marker += "planted_probe_ran";
    const HANDLE file = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return 0;
}

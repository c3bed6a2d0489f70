#pragma once
// Paths of files that the build puts into the folder of the running program: the plug-in DLL
// beside the host stand-ins and the Windows tests, and the host stand-ins beside the tests.

#include <windows.h>

#include <string>

namespace corvane {

inline constexpr const char* kPluginDllName = "corvane_headphones.dll";

// `name` in the folder of this program's executable.
inline std::string besideThisProgram(const char* name) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + name;
}

}  // namespace corvane

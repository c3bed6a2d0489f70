#include "host/tray_manager_start.h"

#include <string>

#include "host/control_block.h"
#include "widgets/this_module.h"

namespace corvane {

namespace {

// The folder of the module this code is linked into (the plug-in DLL, or a test program that
// links the plug-in in), with a trailing separator; empty when it cannot be had.
std::wstring thisModuleFolder() {
    const HMODULE self = thisModule();
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
    const size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return {};
    path.resize(separator + 1);
    return path;
}

std::wstring widen(const char* ascii) {
    std::wstring text;
    while (*ascii != '\0') text.push_back(static_cast<wchar_t>(*ascii++));
    return text;
}

}  // namespace

HANDLE startTrayManager() noexcept {
    try {
        const std::wstring folder = thisModuleFolder();
        if (folder.empty()) return nullptr;
        const std::wstring program = folder + widen(kTrayManagerProgram);
        const DWORD attributes = GetFileAttributesW(program.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return nullptr;
        }
        // The application name is explicit, so the command line is never searched for a
        // program; it is quoted for folders with blanks in their names.
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION started{};
        // The manager's current folder is its own, so it never holds on to the player's.
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, folder.c_str(), &startup, &started)) {
            return nullptr;
        }
        CloseHandle(started.hThread);
        return started.hProcess;
    } catch (...) {
        // Out of memory for the path: no manager.
        return nullptr;
    }
}

}  // namespace corvane

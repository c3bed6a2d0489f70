// release_probe: what the installer check asks Windows under Wine, where a shell cannot.
//
//   release_probe run COMMAND-LINE   starts COMMAND-LINE exactly as given (an NSIS installer
//                                    reads "/D=" from its raw command line, unquoted, which
//                                    wine's own argument quoting would break), waits for it
//                                    (at most 120 s) and exits with its exit code
//   release_probe manager            prints the full path of the program that serves as the
//                                    tray manager (the owner of the window published in
//                                    "VESK_CTL"); exit 1 when none runs
//
// Exit status 2: wrong usage or the command could not be started; 3: it did not end in time.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/control_block.h"

namespace {

int run(const char* commandLine) {
    std::vector<char> line(commandLine, commandLine + std::strlen(commandLine) + 1);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "release_probe: cannot start %s (error %lu)\n", commandLine,
                     static_cast<unsigned long>(GetLastError()));
        return 2;
    }
    CloseHandle(process.hThread);
    constexpr DWORD kLimitMs = 120000;
    int status = 3;
    if (WaitForSingleObject(process.hProcess, kLimitMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        status = static_cast<int>(code);
    } else {
        std::fprintf(stderr, "release_probe: %s did not end within %lu s\n", commandLine,
                     static_cast<unsigned long>(kLimitMs / 1000));
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hProcess);
    return status;
}

int printManager() {
    const HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, corvane::kControlBlockName);
    if (mapping == nullptr) return 1;
    const auto* block = static_cast<const corvane::ControlBlock*>(
        MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(corvane::ControlBlock)));
    HWND window = nullptr;
    if (block != nullptr) {
        window = reinterpret_cast<HWND>(static_cast<uintptr_t>(block->managerWindow.load()));
        UnmapViewOfFile(block);
    }
    CloseHandle(mapping);
    if (window == nullptr || !IsWindow(window)) return 1;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner);
    if (process == nullptr) return 1;
    char path[MAX_PATH * 4];
    DWORD length = sizeof path;
    const BOOL named = QueryFullProcessImageNameA(process, 0, path, &length);
    CloseHandle(process);
    if (!named) return 1;
    std::printf("%s\n", path);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "run" && argc == 3) return run(argv[2]);
    if (command == "manager" && argc == 2) return printManager();
    std::fprintf(stderr, "usage: release_probe run COMMAND-LINE | release_probe manager\n");
    return 2;
}

#pragma once
// TrayManagerProcess: the tray manager (veduvuvu.exe beside this program) started and ended
// by a program that makes jetAudio plug-in objects, so that they meet a real manager and no
// manager outlives the program: the tests (as a GoogleTest environment), the benchmark.
//
// stop() ends it through its own Exit command and waits for the process; a manager that does
// not end in time is killed, so that nothing is left holding the caller's output.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/control_block.h"
#include "host/manager_window.h"
#include "tools/common/beside_this_program.h"
#include "tools/tray_manager/manager_exit.h"
#include "tools/tray_manager/menu_commands.h"

namespace corvane {

class TrayManagerProcess {
public:
    static constexpr DWORD kStartMilliseconds = 10000;
    static constexpr DWORD kStopMilliseconds = 10000;

    TrayManagerProcess() = default;
    TrayManagerProcess(const TrayManagerProcess&) = delete;
    TrayManagerProcess& operator=(const TrayManagerProcess&) = delete;
    ~TrayManagerProcess() { stop(); }

    // Starts the manager and waits until its window is published in "VESK_CTL". False when it
    // cannot be started, or when it ends without publishing (another manager already runs).
    bool start() {
        stop();
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     sizeof(ControlBlock), kControlBlockName);
        if (mapping == nullptr) return false;
        block = static_cast<const ControlBlock*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
        if (block == nullptr) return false;
        // One left behind by an earlier run that crashed would answer in our place.
        endPublishedManager();

        const std::string program = besideThisProgram(kTrayManagerProgram);
        std::string commandLine = "\"" + program + "\"";
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &started)) {
            return false;
        }
        CloseHandle(started.hThread);
        process = started.hProcess;
        const ULONGLONG begin = GetTickCount64();
        while (GetTickCount64() - begin < kStartMilliseconds) {
            if (window() != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window(), &owner);
                if (owner == started.dwProcessId) return true;
            }
            if (WaitForSingleObject(process, 10) == WAIT_OBJECT_0) break;
        }
        stop();
        return false;
    }

    // The published manager window (whoever published it), or null.
    HWND window() const {
        return block != nullptr ? publishedManagerWindow(*block) : nullptr;
    }

    bool running() const {
        return process != nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    }

    // Exit through the menu command, then waits for the process; true when it ended by itself.
    bool stop() {
        bool clean = true;
        if (process != nullptr) {
            if (running()) {
                const HWND published = window();
                if (published != nullptr) {
                    PostMessageA(published, WM_COMMAND, tray_manager::kExitCommand, 0);
                }
                if (WaitForSingleObject(process, kStopMilliseconds) != WAIT_OBJECT_0) {
                    clean = false;
                    TerminateProcess(process, 1);
                    WaitForSingleObject(process, kStopMilliseconds);
                }
            }
            CloseHandle(process);
            process = nullptr;
        }
        if (block != nullptr) UnmapViewOfFile(block);
        block = nullptr;
        if (mapping != nullptr) CloseHandle(mapping);
        mapping = nullptr;
        return clean;
    }

    HANDLE processHandle() const { return process; }

    // Ends whatever manager is published, through its Exit command; true when none is left
    // running.
    bool endPublishedManager() const {
        const HWND published = window();
        return published == nullptr || tray_manager::exitManager(published, kStopMilliseconds);
    }

private:
    HANDLE mapping = nullptr;
    const ControlBlock* block = nullptr;
    HANDLE process = nullptr;
};

}  // namespace corvane

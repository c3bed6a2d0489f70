#pragma once
// Helpers of the tray manager tests: the control block as another process of the user sees
// it, bounded waits, a test double of the manager, and the watcher that finds and closes the
// plug-in's message box.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/control_block.h"
#include "host/manager_window.h"

namespace corvane::test {

inline constexpr const char* kFullName = "Corvane Headphones";
inline constexpr const char* kSlotName = "Corvane Headphones (JetAudio)";
inline constexpr const char* kNoManagerText =
    "Cannot connect to VESK manager\nPlugin property page will be unavailable";

// The longest that a test double stays hung when the test does not let it go.
inline constexpr DWORD kLongestHangMilliseconds = 120000;

// Polls `done` every 5 ms for at most `milliseconds`; true as soon as it holds.
inline bool waitUntil(const std::function<bool()>& done, DWORD milliseconds) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() - start >= milliseconds) return done();
        Sleep(5);
    }
}

// "VESK_CTL" mapped into the test, created when no one holds it yet.
class SharedBlock {
public:
    SharedBlock() {
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     sizeof(ControlBlock), kControlBlockName);
        if (mapping != nullptr) {
            view = static_cast<ControlBlock*>(
                MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
        }
    }
    ~SharedBlock() {
        if (view != nullptr) UnmapViewOfFile(view);
        if (mapping != nullptr) CloseHandle(mapping);
    }
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    ControlBlock* operator->() const { return view; }
    ControlBlock& operator*() const { return *view; }
    explicit operator bool() const { return view != nullptr; }

    HWND managerWindow() const { return publishedWindowHandle(*view); }

private:
    HANDLE mapping = nullptr;
    ControlBlock* view = nullptr;
};

// A test double of the tray manager: a window on a thread of its own, published in the block,
// that answers CMD_ALLOCATE_SLOT with `allocateAnswer` and records every WM_COMMAND it gets.
// With `hangAfterNames`, its thread stops pumping messages once it has seen
// CMD_SLOTS_CHANGED (a manager that hangs while a plug-in is registered).
class FakeManager {
public:
    struct Command {
        WPARAM code;
        LPARAM argument;
    };

    explicit FakeManager(ControlBlock& block, LRESULT allocateAnswer, bool hangAfterNames = false)
        : block(block), allocateAnswer(allocateAnswer), hangAfterNames(hangAfterNames) {
        release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread = std::thread([this] { run(); });
        waitUntil([this] { return window.load() != nullptr; }, 5000);
        block.managerWindow.store(managerWindowValue(window.load()));
    }
    ~FakeManager() {
        SetEvent(release);
        if (const HWND w = window.load()) PostMessageA(w, WM_CLOSE, 0, 0);
        thread.join();
        CloseHandle(release);
        block.managerWindow.store(0);
    }
    FakeManager(const FakeManager&) = delete;
    FakeManager& operator=(const FakeManager&) = delete;

    HWND handle() const { return window.load(); }
    // What came so far; read only after the plug-in's call returned.
    std::vector<Command> commands() const {
        std::vector<Command> copy;
        {
            std::lock_guard<std::mutex> lock(guard);
            copy = received;
        }
        return copy;
    }

    // Called on the manager's thread for each command, before it answers.
    std::function<void(const Command&)> onCommand;

private:
    static LRESULT CALLBACK procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<FakeManager*>(GetWindowLongPtrA(w, GWLP_USERDATA));
        if (self != nullptr && message == WM_COMMAND) {
            const Command command{wParam, lParam};
            if (self->onCommand) self->onCommand(command);
            {
                std::lock_guard<std::mutex> lock(self->guard);
                self->received.push_back(command);
            }
            if (wParam == CMD_SLOTS_CHANGED && self->hangAfterNames) {
                PostMessageA(w, WM_APP, 0, 0);
            }
            return wParam == CMD_ALLOCATE_SLOT ? self->allocateAnswer : 0;
        }
        if (self != nullptr && message == WM_APP) {
            // Hung until the test lets go, and never longer than a test may take.
            WaitForSingleObject(self->release, kLongestHangMilliseconds);
            return 0;
        }
        if (message == WM_CLOSE) {
            DestroyWindow(w);
            return 0;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(w, message, wParam, lParam);
    }

    void run() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &FakeManager::procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "CorvaneFakeTrayManager";
        RegisterClassA(&windowClass);
        const HWND w = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 0, 0,
                                       nullptr, nullptr, windowClass.hInstance, nullptr);
        SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window.store(w);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    }

    ControlBlock& block;
    const LRESULT allocateAnswer;
    const bool hangAfterNames;
    HANDLE release = nullptr;
    std::atomic<HWND> window{nullptr};
    std::thread thread;
    mutable std::mutex guard;
    std::vector<Command> received;
};

// Watches for the plug-in's message box (a dialog captioned with the full name), records its
// text and when it appeared, and closes it with its OK button.
class MessageBoxWatcher {
public:
    MessageBoxWatcher() : started(GetTickCount64()) {
        thread = std::thread([this] { watch(); });
    }
    ~MessageBoxWatcher() {
        stop.store(true);
        thread.join();
    }
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    // After the call that showed it returned: how many boxes came, their text, and the
    // milliseconds from the watcher's start to the first one.
    int count() const { return boxes.load(); }
    std::string text() const { return firstText; }
    ULONGLONG millisecondsToFirst() const { return firstAfter; }

private:
    void watch() {
        HWND closed = nullptr;
        while (!stop.load()) {
            const HWND box = FindWindowExA(nullptr, nullptr, "#32770", kFullName);
            if (box != nullptr && box != closed && IsWindowVisible(box)) {
                if (boxes.load() == 0) {
                    firstAfter = GetTickCount64() - started;
                    char text[512] = {};
                    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the box's text item
                    firstText = text;
                }
                boxes.fetch_add(1);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                closed = box;
            }
            Sleep(5);
        }
    }

    const ULONGLONG started;
    std::atomic<bool> stop{false};
    std::atomic<int> boxes{0};
    std::string firstText;
    ULONGLONG firstAfter = 0;
    std::thread thread;
};

}  // namespace corvane::test

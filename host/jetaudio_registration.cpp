// The jetAudio plug-in object and the tray manager: registration at construction, the page
// request of togglePropertyPage, and the leaving at destruction.
//
// managerWindow comes from memory that any process of the user can write, so it is used only
// once IsWindow confirms it, and every message to it is sent with a bounded wait: a dead or
// hung manager costs the player at most kManagerReplyMilliseconds per message.

#include <cstdio>
#include <cstring>

#include "framework/plugin_factory.h"
#include "host/control_block.h"
#include "host/jetaudio_plugin.h"
#include "host/manager_link.h"
#include "host/manager_window.h"
#include "host/property_page.h"
#include "host/tray_manager_start.h"

namespace corvane {

namespace {

constexpr const char* kNoManagerMessage =
    "Cannot connect to VESK manager\nPlugin property page will be unavailable";
constexpr int kManagerWaitPolls = 500;
constexpr DWORD kManagerPollMilliseconds = 10;
// A start that ends without a manager is tried again while the wait lasts, this many in all:
// enough to outlast a manager that was ending, few enough for one that cannot start at all.
constexpr int kManagerStarts = 3;
constexpr UINT kManagerReplyMilliseconds = 1000;
// How long destruction waits for the page thread; it normally ends within one poll.
constexpr DWORD kPageThreadEndMilliseconds = 10000;
constexpr DWORD kPageThreadPollMilliseconds = 10;

// The process of a manager started for this object, closed when it goes.
class StartedManager {
public:
    StartedManager() : process(startTrayManager()) {}
    ~StartedManager() { close(); }
    StartedManager(const StartedManager&) = delete;
    StartedManager& operator=(const StartedManager&) = delete;

    // True once it has ended, or when none could be started.
    bool ended() const {
        return process == nullptr || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    }
    void startAgain() noexcept {
        close();
        process = startTrayManager();
    }

private:
    void close() noexcept {
        if (process != nullptr) CloseHandle(process);
        process = nullptr;
    }
    HANDLE process;
};

// Starts a manager and waits until one has published its window: at most kManagerWaitPolls
// polls in all. The manager started here may end without publishing and yet another is on its
// way: players that start together each start one, and all but one end at once on the
// single-instance lock, before the one that stays has published its window; one started
// while a manager is ending ends too. So the end of ours stops the wait only once the lock is
// gone as well, and then a manager is started again (the one that held the lock has ended
// without publishing), up to kManagerStarts in all.
HWND startAndWaitForManager(const ControlBlock* block) noexcept {
    StartedManager started;
    if (block == nullptr) return nullptr;
    int starts = 1;
    for (int poll = 0;; ++poll) {
        if (const HWND window = publishedManagerWindow(*block)) return window;
        if (poll == kManagerWaitPolls) return nullptr;
        if (started.ended() && !trayManagerLockExists()) {
            if (starts == kManagerStarts) return publishedManagerWindow(*block);
            started.startAgain();
            ++starts;
        }
        Sleep(kManagerPollMilliseconds);
    }
}

bool sendToManager(HWND window, ManagerCommand command, LPARAM argument,
                   DWORD_PTR* answer) noexcept {
    if (window == nullptr || !IsWindow(window)) return false;
    DWORD_PTR result = 0;
    const LRESULT delivered =
        SendMessageTimeoutA(window, WM_COMMAND, command, argument, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                            kManagerReplyMilliseconds, &result);
    if (answer != nullptr) *answer = result;
    return delivered != 0;
}

// Writes only the text and its terminating zero: the bytes after it stay as they were.
void writeSlotName(ControlBlock::Slot& slot, const char* fullName) noexcept {
    char text[ControlBlock::kNameCapacity];
    std::snprintf(text, sizeof text, "%s (JetAudio)", fullName != nullptr ? fullName : "");
    std::memcpy(slot.name, text, std::strlen(text) + 1);
}

}  // namespace

void JetAudioPlugin::registerWithTrayManager() noexcept {
    ManagerLink& link = ManagerLink::library();
    link.open(kControlBlockName);
    ControlBlock* const block = link.view();

    // A manager that runs is used as it is: starting another one for every object would cost
    // a process start each time, and such a start, arriving late, could outlive the running
    // manager and stay behind as a manager nobody asked for.
    HWND manager = nullptr;
    DWORD_PTR answer = 0;
    for (int attempt = 1;; ++attempt) {
        manager = block != nullptr ? publishedManagerWindow(*block) : nullptr;
        if (manager == nullptr) manager = startAndWaitForManager(block);
        if (manager == nullptr) {
            MessageBoxA(nullptr, kNoManagerMessage, factory->infoString(1), MB_ICONERROR);
            return;
        }
        if (sendToManager(manager, CMD_ALLOCATE_SLOT, 0, &answer)) break;
        // A manager that is there and does not answer is given up on; one that went away as
        // it was asked (it was ending) is followed by the next.
        if (IsWindow(manager) || attempt == 2) return;
    }
    const auto slot = static_cast<int32_t>(answer);
    if (slot < 0 || slot >= ControlBlock::kSlotCount) return;
    slotIndex.store(slot);
    writeSlotName(block->slots[slot], factory->infoString(1));
    sendToManager(manager, CMD_SLOTS_CHANGED, 0, nullptr);
    block->pageRequest.store(ControlBlock::kNoRequest);

    pageThread = PropertyPage::startThread(*this);
    if (pageThread == nullptr) {
        // Without a page thread the slot would only promise a page: give it back.
        block->slots[slot].name[0] = '\0';
        slotIndex.store(kUnregistered);
        const HWND window = publishedManagerWindow(*block);
        sendToManager(window, CMD_RELEASE_SLOT, reinterpret_cast<LPARAM>(window), nullptr);
    }
}

bool JetAudioPlugin::leaveTrayManager() noexcept {
    ControlBlock* const block = ManagerLink::library().view();
    const int32_t slot = slotIndex.load();
    if (block != nullptr) block->slots[slot].name[0] = '\0';

    // The stop comes first: a frame that is still being created sees it as it opens and
    // closes itself (property_page.cpp), while an open one is closed from here.
    slotIndex.store(kPageThreadAskedToStop);
    HWND closed = nullptr;
    bool ended = false;
    // DWORD differences of GetTickCount stay right across its wrap (GetTickCount64 is not on
    // Windows XP).
    const DWORD start = GetTickCount();
    for (;;) {
        const HWND window = pageWindow.load();
        if (window != nullptr && window != closed) {
            PostMessageA(window, WM_CLOSE, 0, 0);
            closed = window;
        }
        if (slotIndex.load() == kPageThreadEnded) {
            ended = WaitForSingleObject(pageThread, kPageThreadEndMilliseconds) == WAIT_OBJECT_0;
            break;
        }
        if (GetTickCount() - start >= kPageThreadEndMilliseconds) break;
        Sleep(kPageThreadPollMilliseconds);
    }
    if (ended) {
        CloseHandle(pageThread);
        pageThread = nullptr;
    }

    if (block != nullptr) {
        const HWND manager = publishedManagerWindow(*block);
        sendToManager(manager, CMD_RELEASE_SLOT, reinterpret_cast<LPARAM>(manager), nullptr);
    }
    return ended;
}

int32_t JetAudioPlugin::togglePropertyPage(int32_t) noexcept {
    if (const HWND window = pageWindow.load()) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    }
    ControlBlock* const block = ManagerLink::library().view();
    if (block == nullptr) return 0;
    // Unregistered, the request asks for nothing (and drops one pending for another slot).
    const int32_t slot = slotIndex.load();
    block->pageRequest.store(slot >= 0 ? slot : ControlBlock::kNoRequest);
    return 0;
}

}  // namespace corvane

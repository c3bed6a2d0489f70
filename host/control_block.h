#pragma once
// ControlBlock: the 16396-byte block of named shared memory "VESK_CTL" through which the
// plug-in instances of every player process of the user and the tray manager (veduvuvu.exe)
// meet. Every number is little-endian; no lock guards it, so each field has one writer:
//
//   managerWindow  written by the manager (its command window, 0 while it has none), read by
//                  the plug-ins, which must check it is a window before they send to it;
//   pageRequest    the slot whose property page is to open, -1 for none: written by the
//                  manager and the plug-ins, taken (reset to -1) by the page thread of that slot;
//   slots[i].name  the display name of the plug-in instance in slot i, empty once it has left:
//                  written by that instance only.
//
// Portable: no Windows header, so the layout is checked in both builds. Window handles are
// 32-bit values in the block, as they are in the i686 processes that share it.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace corvane {

struct ControlBlock {
    static constexpr int32_t kSlotCount = 128;
    static constexpr size_t kNameCapacity = 128;  // 127 characters and a terminating zero
    static constexpr int32_t kNoRequest = -1;

    struct Slot {
        char name[kNameCapacity];
    };

    std::atomic<uint32_t> managerWindow;
    uint32_t managerPrivate;  // the manager's own word; the plug-ins never touch it
    std::atomic<int32_t> pageRequest;
    Slot slots[kSlotCount];
};

static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<int32_t>) == 4 && std::atomic<int32_t>::is_always_lock_free);
static_assert(offsetof(ControlBlock, managerWindow) == 0);
static_assert(offsetof(ControlBlock, managerPrivate) == 4);
static_assert(offsetof(ControlBlock, pageRequest) == 8);
static_assert(offsetof(ControlBlock, slots) == 12);
static_assert(sizeof(ControlBlock::Slot) == 128);
static_assert(offsetof(ControlBlock, slots) + 127 * sizeof(ControlBlock::Slot) == 16268);
static_assert(sizeof(ControlBlock) == 16396);

inline constexpr const char* kControlBlockName = "VESK_CTL";
inline constexpr const char* kTrayManagerProgram = "veduvuvu.exe";
// The tray manager's single-instance lock: a mutex that the serving manager owns from before
// it publishes its window until after it has withdrawn it. A manager that finds it owned ends
// at once. The plug-ins only look whether it exists (which takes no ownership, so a starting
// manager is never turned away by a plug-in looking): while it does, a manager is starting,
// serving or ending.
inline constexpr const char* kTrayManagerLockName = "VESK_CTL.manager";

// WM_COMMAND codes (in wParam) the plug-ins send to managerWindow.
enum ManagerCommand : uint32_t {
    // lParam 0. Answers the index (0-127) of a slot set aside for the sender.
    CMD_ALLOCATE_SLOT = 57601,  // 0xE101
    // lParam the value of managerWindow. Sent once the slot's name is empty again and the
    // sender's page thread has ended; the manager finds the released slot by its empty name.
    CMD_RELEASE_SLOT = 57602,  // 0xE102
    // lParam 0. The sender has written its slot's name.
    CMD_SLOTS_CHANGED = 57603,  // 0xE103
};

}  // namespace corvane

#pragma once
// SlotRegistry: the tray manager's account of the control block's 128 slots. The plug-ins
// write the names; the manager decides which slots are taken:
//
//   free --CMD_ALLOCATE_SLOT--> allocated --CMD_SLOTS_CHANGED, name set--> named
//   named --CMD_RELEASE_SLOT, name empty--> free
//
// A release does not name its slot, so it frees every named slot whose name is empty; a slot
// allocated but not named yet is never taken for a released one.
//
// Portable: no Windows header.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/control_block.h"

namespace corvane::tray_manager {

struct RegisteredSlot {
    int32_t slot;
    std::string name;
};

class SlotRegistry {
public:
    // Slots that already carry a name (plug-ins registered with an earlier manager run) count
    // as named.
    explicit SlotRegistry(ControlBlock& block);

    // CMD_ALLOCATE_SLOT: the lowest free slot, or -1 when all 128 are taken.
    int32_t allocate();
    // CMD_SLOTS_CHANGED: allocated slots whose names are written become named.
    void namesChanged();
    // CMD_RELEASE_SLOT: named slots whose names are empty become free.
    void released();

    // The named slots with a non-empty name, in slot order: what the menu lists.
    std::vector<RegisteredSlot> registered() const;

private:
    enum class State : uint8_t { Free, Allocated, Named };
    bool hasName(int32_t slot) const;

    ControlBlock& block;
    std::array<State, ControlBlock::kSlotCount> states{};
};

}  // namespace corvane::tray_manager

/*
 * Keeps a private state for each slot beside the names that plug-ins write into the shared block.
 * An empty name alone cannot tell a free slot from one handed out but not named yet, so allocate()
 * records its choice at once. The other two updates get no slot number, so they scan the whole
 * block and compare state with name.
 */
#include "tools/tray_manager/slot_registry.h"

#include <cstring>

namespace corvane::tray_manager {

SlotRegistry::SlotRegistry(ControlBlock& block) : block(block) {
    for (int32_t slot = 0; slot < ControlBlock::kSlotCount; ++slot) {
        states[slot] = hasName(slot) ? State::Named : State::Free;
    }
}

bool SlotRegistry::hasName(int32_t slot) const { return block.slots[slot].name[0] != '\0'; }

int32_t SlotRegistry::allocate() {
    for (int32_t slot = 0; slot < ControlBlock::kSlotCount; ++slot) {
        if (states[slot] == State::Free) {
            states[slot] = State::Allocated;
            return slot;
        }
    }
    return -1;
}

void SlotRegistry::namesChanged() {
    for (int32_t slot = 0; slot < ControlBlock::kSlotCount; ++slot) {
        if (states[slot] == State::Allocated && hasName(slot)) states[slot] = State::Named;
    }
}

void SlotRegistry::released() {
    for (int32_t slot = 0; slot < ControlBlock::kSlotCount; ++slot) {
        if (states[slot] == State::Named && !hasName(slot)) states[slot] = State::Free;
    }
}

std::vector<RegisteredSlot> SlotRegistry::registered() const {
    std::vector<RegisteredSlot> slots;
    for (int32_t slot = 0; slot < ControlBlock::kSlotCount; ++slot) {
        // A name may already be cleared while the slot still counts as named, until released()
        // runs; the second test keeps an empty item out of the menu.
        if (states[slot] != State::Named || !hasName(slot)) continue;
        // The writer is another process: never read past the slot, terminated or not.
        const char* name = block.slots[slot].name;
        slots.push_back({slot, std::string(name, strnlen(name, ControlBlock::kNameCapacity))});
    }
    return slots;
}

}  // namespace corvane::tray_manager

/*
 * Serves a fill from the current slot while that holds a brush; otherwise chooseSlot picks a slot
 * and its brush is replaced.
 */
#include "widgets/brush_pool.h"

namespace corvane {

void BrushPool::clear() {
    for (Slot& slot : slots_) {
        if (slot.brush) maker_.deleteBrush(slot.brush);
        // The emptied handle keeps a later clear, such as the destructor's, from deleting the
        // brush twice.
        slot = Slot{};
    }
    currentSlot_ = kNone;
}

BrushHandle BrushPool::brushForCurrent(std::uint32_t deviceColour) {
    if (currentSlot_ != kNone && slots_[static_cast<unsigned>(currentSlot_)].brush) {
        Slot& slot = slots_[static_cast<unsigned>(currentSlot_)];
        // The use that brings a count to 32001 triggers the reduction, leaving 16001.
        if (++slot.uses > kReduceAbove) reduceCounts();
        return slot.brush;
    }
    const int chosen = chooseSlot();
    Slot& slot = slots_[static_cast<unsigned>(chosen)];
    // The evicted brush's owner can only be an earlier colour, which already lost its slot
    // when the colour changed.
    if (slot.brush) maker_.deleteBrush(slot.brush);
    // After a null result the slot still counts as empty, so the next fill chooses again and
    // retries.
    slot.brush = maker_.makeBrush(deviceColour);
    slot.uses = 0;
    currentSlot_ = chosen;
    return slot.brush;
}

int BrushPool::chooseSlot() const {
    for (int i = 0; i < kSlots; ++i)
        if (!slots_[static_cast<unsigned>(i)].brush) return i;
    int lowest = 0;
    for (int i = 1; i < kSlots; ++i)
        if (slots_[static_cast<unsigned>(i)].uses < slots_[static_cast<unsigned>(lowest)].uses)
            lowest = i;
    return lowest;
}

void BrushPool::reduceCounts() {
    for (Slot& slot : slots_) slot.uses = slot.uses > kReduceBy ? slot.uses - kReduceBy : 0;
}

}  // namespace corvane

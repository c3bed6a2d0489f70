#pragma once
// The Canvas's 16 brush slots: which slot serves the current colour's fills, which brush is
// evicted when all slots hold one, and the use counts that decide it.
//
// A fill in the current colour takes that colour's slot and counts one use; a colour that has
// no slot yet (every colour change forgets the slot, brushes are never looked up by colour)
// gets the first empty slot, or else the one with the lowest use count (the lowest slot number
// among equal counts), whose brush is deleted. When a count passes 32000 every count is
// reduced (above 16000: minus 16000, else 0), so old heavy users do not hold their slots
// forever.
//
// Platform-free: the brushes themselves are made and deleted by a BrushMaker.

#include <array>
#include <cstdint>

namespace corvane {

using BrushHandle = void*;

class BrushMaker {
public:
    // A solid brush of a device colour (0x00BBGGRR); null when it could not be made.
    virtual BrushHandle makeBrush(std::uint32_t deviceColour) = 0;
    virtual void deleteBrush(BrushHandle brush) = 0;

protected:
    ~BrushMaker() = default;
};

class BrushPool {
public:
    static constexpr int kSlots = 16;
    static constexpr std::int32_t kReduceAbove = 32000;
    static constexpr std::int32_t kReduceBy = 16000;

    explicit BrushPool(BrushMaker& maker) : maker_(maker) {}
    ~BrushPool() { clear(); }
    BrushPool(const BrushPool&) = delete;
    BrushPool& operator=(const BrushPool&) = delete;

    // The brush for a fill in the current colour (device colour given).
    BrushHandle brushForCurrent(std::uint32_t deviceColour);
    // Deletes every brush; the slots are empty with use count 0, the current colour has none.
    void clear();
    // The current colour changed: it has no slot until its next fill.
    void forgetCurrent() { currentSlot_ = kNone; }

    // For inspection.
    static constexpr int kNone = -1;
    int currentSlot() const { return currentSlot_; }
    std::int32_t useCount(int slot) const { return slots_[static_cast<unsigned>(slot)].uses; }
    BrushHandle brush(int slot) const { return slots_[static_cast<unsigned>(slot)].brush; }

private:
    struct Slot {
        BrushHandle brush = nullptr;
        std::int32_t uses = 0;
    };

    int chooseSlot() const;
    void reduceCounts();

    BrushMaker& maker_;
    std::array<Slot, kSlots> slots_{};
    int currentSlot_ = kNone;
};

}  // namespace corvane

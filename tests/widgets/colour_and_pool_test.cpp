// The Canvas's platform-free arithmetic: colour blends, device colours, the brush pool's
// slots and use counts, and styled face names.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "widgets/brush_pool.h"
#include "widgets/colour.h"
#include "widgets/styled_face.h"

namespace corvane {
namespace {

// The expected figures show each channel worked out by itself and cut down, not rounded: 0 to 255
// at 0.5 is 127.5 and gives 0x7F, and 150 to 255 at 0.1 is 160.5 and gives 0xA0. Rounding to
// nearest would fail several rows.
TEST(Blend, Figures) {
    struct Case {
        Colour a, b;
        float t;
        Colour expected;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 0.5f, 0x7F7F7F},
        {0x96979C, 0xFFFFFF, 0.1f, 0xA0A1A5},
        {0x96979C, 0x000000, 0.1f, 0x86878C},  // 150 + 0.1f * -150 is just below 135
        {0x000000, 0x96979C, 0.75f, 0x707175},
        {0xA0A1A5, 0xFFFFFF, 0.3f, 0xBCBDC0},
        {0xA0A1A5, 0x000000, 0.3f, 0x6F7073},
        {0x86878C, 0x000000, 0.3f, 0x5D5E61},
        {0x86878C, 0xFFFFFF, 0.3f, 0xAAABAE},
        {0x123456, 0xABCDEF, 0.0f, 0x123456},
        {0x123456, 0xABCDEF, 1.0f, 0xABCDEF},
        {0x7F000000 | 0x102030, 0x102030, 0.5f, 0x102030},  // the top byte is ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(blend(c.a, c.b, c.t), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
}

// With equal ends the difference is zero, so the factor cannot matter. That is why -0.5 and 2.0,
// outside the usual 0 to 1, are tried too.
TEST(Blend, SameColourStaysForEveryFactor) {
    for (const Colour c : {0x000000, 0xFFFFFF, 0x96979C, 0x0395C8})
        for (const float t : {0.0f, 0.1f, 0.2f, 0.3f, 0.5f, 0.75f, 1.0f, -0.5f, 2.0f})
            EXPECT_EQ(blend(c, c, t), c);
}

// Windows keeps red in the low byte of a device colour, while Colour has it above green and blue.
// So 0x123456 becomes 0x563412, and a set top byte is dropped on the way.
TEST(DeviceColour, RedMovesToTheLowByteAndBack) {
    EXPECT_EQ(deviceColour(0x123456), 0x563412u);
    EXPECT_EQ(deviceColour(static_cast<Colour>(0xFF123456u)), 0x563412u);
    EXPECT_EQ(swapRedBlue(0x563412u), 0x123456);
}

// Records what the pool asks for; brush handles are 1, 2, 3, ... in the order made.
class RecordingMaker : public BrushMaker {
public:
    BrushHandle makeBrush(std::uint32_t device) override {
        made.push_back(device);
        // The size is taken after the push, so the first handle is 1 and no brush made here looks
        // like a null handle.
        return reinterpret_cast<BrushHandle>(static_cast<std::uintptr_t>(made.size()));
    }
    void deleteBrush(BrushHandle brush) override { deleted.push_back(brush); }

    std::vector<std::uint32_t> made;
    std::vector<BrushHandle> deleted;
};

// Builds the handle RecordingMaker gave to its n-th brush, counted from 1.
BrushHandle handle(int n) { return reinterpret_cast<BrushHandle>(static_cast<std::uintptr_t>(n)); }

// n fills in a colour that just became current.
void fills(BrushPool& pool, std::uint32_t colour, int n) {
    // Without this, a run in the same colour as the one before would go on using its brush. With
    // it the first fill makes a brush at count 0 and the other n - 1 each add a use.
    pool.forgetCurrent();
    for (int i = 0; i < n; ++i) pool.brushForCurrent(colour);
}

TEST(BrushPool, FillsInOneColourMakeOneBrushAndCountUses) {
    RecordingMaker maker;
    BrushPool pool(maker);
    fills(pool, 0x11, 5);
    EXPECT_EQ(maker.made.size(), 1u);
    EXPECT_EQ(pool.currentSlot(), 0);
    EXPECT_EQ(pool.useCount(0), 4);  // made at 0, then one use per further fill
}

TEST(BrushPool, AColourCurrentAgainGetsANewBrush) {
    RecordingMaker maker;
    BrushPool pool(maker);
    fills(pool, 0x11, 1);
    fills(pool, 0x22, 1);
    // Slot 0 still holds a brush for 0x11, but the pool does not look for it: the colour gets a
    // third brush in slot 2.
    fills(pool, 0x11, 1);
    EXPECT_EQ(maker.made, (std::vector<std::uint32_t>{0x11, 0x22, 0x11}));
    EXPECT_EQ(pool.currentSlot(), 2);
}

TEST(BrushPool, FullPoolEvictsTheLowestCountLowestSlotFirst) {
    RecordingMaker maker;
    BrushPool pool(maker);
    // Slots 0..15 with counts 5,4,3,2,2,5,...: slot 3 and 4 tie at 2; slot 3 goes.
    const int uses[BrushPool::kSlots] = {5, 4, 3, 2, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    // The extra fill is the one that makes the brush, so slot 3 gets three fills and ends with
    // count 2.
    for (int slot = 0; slot < BrushPool::kSlots; ++slot)
        fills(pool, static_cast<std::uint32_t>(slot), uses[slot] + 1);
    ASSERT_TRUE(maker.deleted.empty());

    fills(pool, 0xAA, 1);
    EXPECT_EQ(pool.currentSlot(), 3);
    // The slots were filled in order from 0, so slot 3 held the fourth brush made, handle 4.
    EXPECT_EQ(maker.deleted, (std::vector<BrushHandle>{handle(4)}));
    EXPECT_EQ(pool.useCount(3), 0);
    // Next: slot 3 now holds count 0, the lowest.
    fills(pool, 0xBB, 1);
    EXPECT_EQ(pool.currentSlot(), 3);
    fills(pool, 0xCC, 2);  // slot 3 (count 0) goes again; the second fill counts there
    EXPECT_EQ(pool.currentSlot(), 3);
}

// The expected counts fit taking 16000 from every slot and stopping at 0: 32001 becomes 16001,
// 20000 becomes 4000, and both 16000 and 5 become 0.
TEST(BrushPool, CountAbove32000HalvesTheHeavyAndClearsTheRest) {
    RecordingMaker maker;
    BrushPool pool(maker);
    fills(pool, 0xA, 20000 + 1);  // slot 0: 20000
    fills(pool, 0xB, 16000 + 1);  // slot 1: 16000
    fills(pool, 0xC, 5 + 1);      // slot 2: 5
    fills(pool, 0xD, 32000 + 1);  // slot 3: 32000, no reduction yet
    // Exactly 32000 is still within the limit, so the other slots keep their counts until one more
    // use is added.
    EXPECT_EQ(pool.useCount(3), 32000);
    EXPECT_EQ(pool.useCount(0), 20000);

    pool.brushForCurrent(0xD);  // 32001 -> reduce
    EXPECT_EQ(pool.useCount(3), 16001);
    EXPECT_EQ(pool.useCount(0), 4000);
    EXPECT_EQ(pool.useCount(1), 0);
    EXPECT_EQ(pool.useCount(2), 0);
}

TEST(BrushPool, EveryBrushDeletedOnceAtTheEnd) {
    RecordingMaker maker;
    {
        // The inner scope ends the pool before the checks, so the brushes it still held are in the
        // deleted list as well.
        BrushPool pool(maker);
        // Twenty colours are more than the slots can hold, so some brushes are deleted by eviction
        // and the rest when the pool ends.
        for (int colour = 0; colour < 20; ++colour) fills(pool, static_cast<std::uint32_t>(colour), 1);
    }
    EXPECT_EQ(maker.made.size(), 20u);
    ASSERT_EQ(maker.deleted.size(), 20u);
    // Indexed by handle, which runs from 1 to 20, hence 21 entries. The ASSERT_LE below keeps the
    // index in range.
    std::vector<bool> seen(21, false);
    for (BrushHandle brush : maker.deleted) {
        const auto n = reinterpret_cast<std::uintptr_t>(brush);
        ASSERT_LE(n, 20u);
        EXPECT_FALSE(seen[n]) << "brush " << n << " deleted twice";
        seen[n] = true;
    }
}

TEST(StyledFace, StyleLetters) {
    struct Case {
        const char* styledName;
        StyledFace expected;
    };
    const Case cases[] = {
        {"Arial", {400, false, "Arial"}},
        {" Arial", {400, false, "Arial"}},
        {"BArial", {700, false, "Arial"}},
        {"bArial", {700, false, "Arial"}},
        {"IArial", {400, true, "Arial"}},
        {"iArial", {400, true, "Arial"}},
        {"PArial", {700, true, "Arial"}},
        {"pArial", {700, true, "Arial"}},
        {"Courier New", {400, false, "Courier New"}},  // C is no style letter
        {"Times", {400, false, "Times"}},
        {"B", {700, false, ""}},
        {"", {400, false, ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseStyledFace(c.styledName), c.expected) << c.styledName;
}

}  // namespace
}  // namespace corvane

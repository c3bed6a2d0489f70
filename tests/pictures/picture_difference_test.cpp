// The comparison of a committed picture with a fresh drawing: what font rendering changes
// passes, what a change of the drawing changes fails, and the size must match exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tools/common/picture_difference.h"

namespace {

using corvane::comparePictures;
using corvane::PictureTolerance;
using corvane::RgbPicture;

// A panel-like picture: a dark background with a lighter box and a "text" line.
RgbPicture panel() {
    RgbPicture p{200, 100, std::vector<uint32_t>(200 * 100, 0x1A2B3C)};
    // The box covers x 30-169 and y 20-39, 2800 of the 20000 pixels; the cases below repeat these
    // limits as numbers and must follow if they change.
    for (int y = 20; y < 40; ++y)
        for (int x = 30; x < 170; ++x) p.pixels[y * 200 + x] = 0x0395C8;
    return p;
}

// Takes the picture by value and edits that copy, so the caller's picture stays as it was.
// `change` gets every pixel by reference, and one it does not assign keeps its colour.
RgbPicture changed(RgbPicture p, const std::function<void(int x, int y, uint32_t& v)>& change) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) change(x, y, p.pixels[y * p.width + x]);
    return p;
}

TEST(PictureDifference, FontRenderingPassesAChangedDrawingFails) {
    struct Case {
        const char* name;
        std::function<void(int, int, uint32_t&)> change;
        bool matches;
    };
    // The cases fence in the default tolerance from both sides: the XOR with 0x0F moves a channel
    // of these two colours by at most 9 and must pass, as must 0.1% of strongly changed pixels,
    // while the moved box must fail.
    const Case cases[] = {
        {"the same", [](int, int, uint32_t&) {}, true},
        {"every channel a little off (another anti-aliasing)",
         [](int, int, uint32_t& v) { v ^= 0x0F0F0F; }, true},
        // 20 glyph-edge pixels of 20000 (0.1%) fully different: another hinting.
        {"a few text edges",
         [](int x, int y, uint32_t& v) { if (y == 30 && x >= 40 && x < 60) v = 0xFFFFFF; }, true},
        // The box's border in another colour: 320 pixels (1.6%).
        {"a recoloured border",
         [](int x, int y, uint32_t& v) {
             if ((y == 20 || y == 39) && x >= 30 && x < 170) v = 0x226D9B;
             if ((x == 30 || x == 169) && y >= 20 && y < 40) v = 0x226D9B;
         }, false},
        {"the box moved by two pixels",
         [](int x, int y, uint32_t& v) {
             // Only the box's edges change: columns 30 and 31 become background, 170 and 171
             // become box. That is 4 * 20 = 80 pixels, 0.4%, so the allowed share has to stay
             // below that.
             if (y >= 20 && y < 40) v = x >= 32 && x < 172 ? 0x0395C8 : 0x1A2B3C;
         }, false},
    };
    const RgbPicture committed = panel();
    for (const Case& c : cases) {
        const RgbPicture drawn = changed(panel(), c.change);
        const auto difference = comparePictures(committed, drawn);
        EXPECT_EQ(difference.within(PictureTolerance{}), c.matches)
            << c.name << ": " << difference.describe(committed, drawn);
    }
}

TEST(PictureDifference, SizesMustMatchExactly) {
    const RgbPicture committed = panel();
    // One column more is enough to fail, whatever the pixels hold. The first argument is reported
    // as kept and the second as drawn, so their order matters for the message.
    RgbPicture wider{201, 100, std::vector<uint32_t>(201 * 100, 0x1A2B3C)};
    const auto difference = comparePictures(committed, wider);
    EXPECT_FALSE(difference.sameSize);
    EXPECT_FALSE(difference.within(PictureTolerance{}));
    EXPECT_EQ(difference.describe(committed, wider),
              "the size differs: 200 x 100 kept, 201 x 100 drawn");
}

TEST(PictureDifference, SaysHowManyPixelsDifferAndWhere) {
    const RgbPicture committed = panel();
    // Ten columns by two rows, 20 pixels, all below the box and so on plain background.
    const RgbPicture drawn = changed(panel(), [](int x, int y, uint32_t& v) {
        if (x >= 10 && x < 20 && y >= 50 && y < 52) v = 0xFF0000;
    });
    const auto difference = comparePictures(committed, drawn);
    EXPECT_EQ(difference.differing, 20);
    EXPECT_EQ(difference.total, 20000);
    // From 0x1A2B3C to 0xFF0000 the channels move by 229, 43 and 60; the largest of them is
    // reported.
    EXPECT_EQ(difference.worstChannel, 0xFF - 0x1A);
    EXPECT_EQ(difference.describe(committed, drawn),
              "20 of 20000 pixels differ (0.100%), within x 10-19, y 50-51; the largest "
              "channel difference is 229");
    EXPECT_TRUE(difference.within(PictureTolerance{}));  // 0.1% is still allowed
    // 20 of 20000 is a share of 0.001, just over 0.0009, which would allow 18 pixels.
    EXPECT_FALSE(difference.within(PictureTolerance{16, 0.0009}));
    EXPECT_EQ(comparePictures(committed, committed).describe(committed, committed),
              "no pixel differs beyond the tolerance (largest channel difference 0)");

    // The map a person looks at: the differing pixels red, the rest faded.
    const RgbPicture map = corvane::differenceMap(committed, drawn);
    ASSERT_EQ(map.width, 200);
    ASSERT_EQ(map.height, 100);
    EXPECT_EQ(map.pixel(10, 50), 0xFF0000u);
    EXPECT_EQ(map.pixel(19, 51), 0xFF0000u);
    // The first pixel right of the patch is faded to a quarter per channel. The mask removes the
    // bits that the shift carries in from the neighbouring channel: 0x1A2B3C becomes 0x060A0F.
    EXPECT_EQ(map.pixel(20, 51), (0x1A2B3Cu >> 2) & 0x3F3F3Fu);
    // Counting over the whole map shows that no pixel outside the patch was marked.
    EXPECT_EQ(std::count(map.pixels.begin(), map.pixels.end(), 0xFF0000u), 20);
    // Pictures of different sizes give a map without pixels; picture_check tests for this before
    // it writes the map file.
    EXPECT_TRUE(corvane::differenceMap(committed, RgbPicture{1, 1, {0}}).pixels.empty());
}

}  // namespace

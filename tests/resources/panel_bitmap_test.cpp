// The panel background as the resource compiler and Windows read it: the .bmp headers, the
// palette, the row order, and a picture that fits the panel's controls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "resources/panel_bitmap/indexed_image.h"
#include "resources/panel_bitmap/panel_art.h"

namespace {

using namespace corvane::panel_bitmap;

// Little-endian, with no bounds check: the tests assert the size first. The top byte is widened
// before shifting because, as a promoted int, a byte of 0x80 or more would be pushed into the sign
// bit.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(PanelBitmap, FileAndInfoHeadersDescribeA256ColourBottomUpBitmap) {
    const std::vector<uint8_t> bmp = encodeBmp(drawPanelBackground());
    // File header, info header and 256 palette quads make 1078, so the whole file has 1078 + 96624
    // = 97702 bytes.
    const uint32_t pixelsOffset = 14 + 40 + 256 * 4;
    ASSERT_EQ(bmp.size(), pixelsOffset + 396u * 244u);

    struct Field {
        const char* name;
        size_t offset;
        int bytes;
        uint32_t expected;
    };
    // Offsets count from the start of the file, so the info header's fields begin at 14. The two
    // resolution fields at 38 and 42 are not compared.
    const Field fields[] = {
        {"signature", 0, 2, 'B' | 'M' << 8},
        {"file size", 2, 4, static_cast<uint32_t>(bmp.size())},
        {"reserved", 6, 4, 0},
        {"pixel offset", 10, 4, pixelsOffset},
        {"info header size", 14, 4, 40},
        {"width", 18, 4, 396},
        {"height (positive: bottom-up)", 22, 4, 244},
        {"planes", 26, 2, 1},
        {"bits per pixel", 28, 2, 8},
        {"compression (BI_RGB)", 30, 4, 0},
        {"image size", 34, 4, 396 * 244},
        {"colours used", 46, 4, 256},
        {"colours important", 50, 4, 256},
    };
    for (const Field& f : fields) {
        const uint32_t actual = f.bytes == 2 ? u16(bmp, f.offset) : u32(bmp, f.offset);
        EXPECT_EQ(actual, f.expected) << f.name;
    }
    for (int i = 0; i < 256; ++i) EXPECT_EQ(bmp[54 + 4 * i + 3], 0) << "palette entry " << i;
}

// A width of 3 is needed here: the real panel's 396 is a multiple of 4 and would never show
// padding. The distinct pixel values reveal a wrong row or column order.
TEST(PanelBitmap, RowsAreStoredFromTheBottomPaddedToFourBytes) {
    IndexedImage image;
    image.width = 3;
    image.height = 2;
    image.palette[1] = {10, 20, 30};
    image.pixels = {1, 2, 3,   // top row
                    4, 5, 6};  // bottom row
    const std::vector<uint8_t> bmp = encodeBmp(image);
    const size_t bits = 14 + 40 + 1024;
    ASSERT_EQ(bmp.size(), bits + 8);
    // The image size counts padding: two rows of 4 bytes, not 6 pixels.
    EXPECT_EQ(u32(bmp, 34), 8u);
    const std::vector<uint8_t> rows(bmp.begin() + static_cast<std::ptrdiff_t>(bits), bmp.end());
    EXPECT_EQ(rows, (std::vector<uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
    // Palette quads are blue, green, red, 0.
    EXPECT_EQ(bmp[54 + 4], 30);
    EXPECT_EQ(bmp[54 + 5], 20);
    EXPECT_EQ(bmp[54 + 6], 10);
}

TEST(PanelBitmap, ControlsSitWhereTheDialogManagerPlacesTheItems) {
    // 6 x 13 base units: x * 6 / 4 and y * 13 / 8, each rounded like MulDiv.
    const PixelRect size = panelSize();
    EXPECT_EQ(size.width, 396);
    EXPECT_EQ(size.height, 244);
    const PixelRect room = roomSliderRect(), gain = gainSliderRect(), bypass = bypassCheckRect();
    EXPECT_EQ((std::vector<int>{room.x, room.y, room.width, room.height}),
              (std::vector<int>{126, 146, 135, 20}));
    // The gain slider's item is 84, 114, 90, 12 in dialog units: 84 * 6 / 4 = 126, 114 * 13 / 8 =
    // 185.25 gives 185, 90 gives 135, and 12 * 13 / 8 = 19.5 rounds up to 20.
    EXPECT_EQ((std::vector<int>{gain.x, gain.y, gain.width, gain.height}),
              (std::vector<int>{126, 185, 135, 20}));
    EXPECT_EQ((std::vector<int>{bypass.x, bypass.y, bypass.width, bypass.height}),
              (std::vector<int>{333, 192, 60, 16}));
}

// Sum of the three channels, 0 to 765. It goes through the palette because an index alone says
// nothing about lightness.
int brightness(const IndexedImage& image, int x, int y) {
    const Rgb c = image.palette[image.at(x, y)];
    return c.r + c.g + c.b;
}

TEST(PanelBitmap, EachControlLiesInADarkWellOnTheLighterPlate) {
    const IndexedImage image = drawPanelBackground();
    ASSERT_EQ(image.pixels.size(), 396u * 244u);
    for (const PixelRect r : {roomSliderRect(), gainSliderRect(), bypassCheckRect()}) {
        const int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
        const int inside = brightness(image, cx, cy);
        const int corner = brightness(image, r.x + 1, r.y + 1);
        // Eight pixels above the top edge still lies on the plate: for the gain slider that is row
        // 177, between the room slider's last row 165 and its own top at 185.
        const int above = brightness(image, cx, r.y - 8);
        EXPECT_LT(inside, above - 30) << "well at " << r.x << ", " << r.y;
        EXPECT_LT(corner, above - 30) << "well corner at " << r.x << ", " << r.y;
    }
}

TEST(PanelBitmap, DrawingIsReproducibleAndUsesThePalette) {
    const IndexedImage a = drawPanelBackground();
    const IndexedImage b = drawPanelBackground();
    // Comparing the encoded files covers palette and pixels at once.
    EXPECT_EQ(encodeBmp(a), encodeBmp(b));
    std::vector<bool> used(256);
    for (uint8_t i : a.pixels) used[i] = true;
    int count = 0;
    for (bool u : used) count += u;
    // Smooth gradients need many shades; a handful would mean the quantizer collapsed.
    EXPECT_GT(count, 128);
}

}  // namespace

/*
 * Builds the whole file in one memory buffer, working out the sizes first because the headers
 * state the file size and pixel offset before any pixel is written.
 */
#include "resources/panel_bitmap/indexed_image.h"

#include "resources/little_endian.h"

namespace corvane::panel_bitmap {

std::vector<uint8_t> encodeBmp(const IndexedImage& image) {
    constexpr uint32_t kFileHeaderSize = 14;
    constexpr uint32_t kInfoHeaderSize = 40;
    constexpr uint32_t kPaletteSize = 256 * 4;
    // Adding 3 and clearing the two low bits rounds up: width 5 gives 8, while 396 stays 396.
    const uint32_t stride = (static_cast<uint32_t>(image.width) + 3) & ~3u;
    const uint32_t imageSize = stride * static_cast<uint32_t>(image.height);
    // 14 + 40 + 1024 = 1078 for every image, since all 256 palette entries are written even if
    // unused.
    const uint32_t bitsOffset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;

    std::vector<uint8_t> out;
    out.reserve(bitsOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    putLe32(out, bitsOffset + imageSize);  // file size
    putLe32(out, 0);                       // two reserved words
    putLe32(out, bitsOffset);

    putLe32(out, kInfoHeaderSize);
    putLe32(out, static_cast<uint32_t>(image.width));
    putLe32(out, static_cast<uint32_t>(image.height));  // positive: bottom-up
    putLe16(out, 1);                                    // planes
    putLe16(out, 8);                                    // bits per pixel
    putLe32(out, 0);                                    // BI_RGB
    putLe32(out, imageSize);
    putLe32(out, 2835);  // 72 dots per inch, in pixels per metre
    putLe32(out, 2835);
    putLe32(out, 256);  // colours used
    putLe32(out, 256);  // colours important

    for (const Rgb& c : image.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    // This order must agree with the positive height in the header; changing one alone would turn
    // the picture upside down.
    for (int y = image.height - 1; y >= 0; --y) {
        // pixels must hold width * height entries, as the row is copied through a raw pointer.
        const uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        out.insert(out.end(), row, row + image.width);
        out.insert(out.end(), stride - static_cast<uint32_t>(image.width), 0);
    }
    return out;
}

}  // namespace corvane::panel_bitmap

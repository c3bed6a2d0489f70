#pragma once
// An 8-bit palette image and its Windows BMP file form. Only what the panel's background needs:
// 256-entry palette, 8 bits per pixel, uncompressed, rows stored bottom-up.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::panel_bitmap {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::array<Rgb, 256> palette{};
    std::vector<uint8_t> pixels;  // palette indices, row by row from the top

    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The complete .bmp file: BITMAPFILEHEADER, BITMAPINFOHEADER (40 bytes, BI_RGB, 256 colours
// used and important), the palette as B,G,R,0 quads, then the rows from the bottom up, each
// padded to a multiple of 4 bytes.
std::vector<uint8_t> encodeBmp(const IndexedImage& image);

}  // namespace corvane::panel_bitmap

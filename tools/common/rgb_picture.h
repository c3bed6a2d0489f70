#pragma once
// RgbPicture: a picture as the tools pass it around: width x height pixels 0xRRGGBB, row by
// row from the top. What a window painted (window_pixels.h), what a PNG file holds
// (png_reader.h, png_writer.h).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

}  // namespace corvane

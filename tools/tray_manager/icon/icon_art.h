#pragma once
// The tray manager's icon, drawn at any square size: a pair of headphones, an amber ear cup
// on each side under a dark headband, on a transparent ground. Straight (not premultiplied)
// RGBA, rows top to bottom.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::tray_icon {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Picture {
    int size = 0;
    std::vector<Rgba> pixels;  // size * size

    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

Picture drawHeadphones(int size);

}  // namespace corvane::tray_icon

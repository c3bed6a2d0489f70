#include "tests/support/gui/pixel_capture.h"

#include <algorithm>

#include "tools/common/window_pixels.h"

namespace corvane::gui_test {

std::uint32_t Capture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return kOutside;
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

// A box at x = -2 with w = 5 visits columns 0 to 2 only.
int Capture::count(std::uint32_t colour, int x, int y, int w, int h) const {
    int found = 0;
    for (int row = std::max(y, 0); row < std::min(y + h, height); ++row)
        for (int column = std::max(x, 0); column < std::min(x + w, width); ++column)
            found += at(column, row) == colour ? 1 : 0;
    return found;
}

// The box is not cut here: a part beyond the picture reads as kOutside and fails the check for a
// real colour.
bool Capture::all(std::uint32_t colour, int x, int y, int w, int h) const {
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            if (at(column, row) != colour) return false;
    return true;
}

Capture captureDc(HDC source, int x, int y, int width, int height) {
    return Capture{window_pixels::fromDc(source, x, y, width, height)};
}

Capture captureClient(HWND window) { return Capture{window_pixels::clientArea(window)}; }

}  // namespace corvane::gui_test

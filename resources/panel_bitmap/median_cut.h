#pragma once
// Reduces a true-colour picture to 256 colours: median-cut palette, then each pixel mapped to
// its nearest palette entry with a small ordered dither, so that the calm gradients of the
// panel come out without visible bands. Deterministic: the same picture, the same result.

#include <vector>

#include "resources/panel_bitmap/indexed_image.h"

namespace corvane::panel_bitmap {

struct RgbF {
    float r = 0, g = 0, b = 0;  // 0 to 255
};

IndexedImage quantize(const std::vector<RgbF>& pixels, int width, int height);

}  // namespace corvane::panel_bitmap

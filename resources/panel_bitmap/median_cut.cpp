/*
 * Builds a palette from a picture's own colours, then assigns one of its entries to each pixel.
 * Pixels are first rounded to packed 24-bit values, which are divided into at most 256 boxes; the
 * average of a box becomes the palette entry of the same index. The second pass goes back to the
 * unrounded float pixels, adds the dither and searches the entries in use for the nearest.
 */
#include "resources/panel_bitmap/median_cut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace corvane::panel_bitmap {

namespace {

struct Box {
    std::vector<uint32_t> colours;  // 0x00RRGGBB, one entry per pixel

    int channelRange(int shift) const {
        int lo = 255, hi = 0;
        for (uint32_t c : colours) {
            const int v = static_cast<int>((c >> shift) & 0xFF);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    }
};

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

// Splits the box with the widest channel range at its median until there are 256 boxes (or no
// box holds more than one distinct colour).
std::vector<Box> cut(std::vector<uint32_t> all) {
    std::vector<Box> boxes;
    boxes.push_back(Box{std::move(all)});
    while (boxes.size() < 256) {
        std::size_t widest = boxes.size();
        // Starting at 0 with a strict comparison means a box needs two distinct colours to be
        // chosen. A tie goes to the earlier box, then to red before green before blue.
        int widestRange = 0, widestShift = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (int shift : {16, 8, 0}) {
                const int range = boxes[i].channelRange(shift);
                if (range > widestRange) {
                    widest = i;
                    widestRange = range;
                    widestShift = shift;
                }
            }
        }
        if (widest == boxes.size()) break;
        std::vector<uint32_t>& c = boxes[widest].colours;
        const auto key = [widestShift](uint32_t v) { return (v >> widestShift) & 0xFF; };
        // Equal channel values are ordered by the whole colour, so the result does not depend on
        // how std::sort treats ties.
        std::sort(c.begin(), c.end(), [&](uint32_t a, uint32_t b) {
            return key(a) != key(b) ? key(a) < key(b) : a < b;
        });
        // Cut where the channel value changes nearest the median, so both halves stay
        // non-empty and no colour is split across two boxes.
        std::size_t mid = c.size() / 2;
        while (mid < c.size() && mid > 0 && key(c[mid]) == key(c[mid - 1])) ++mid;
        // The upward search ran off the end, so search downwards instead: channel values 1, 5, 5,
        // 5 start at 2, reach 4, then come back to 1, which leaves 1 and 5, 5, 5.
        if (mid == c.size()) {
            mid = c.size() / 2;
            while (mid > 0 && key(c[mid]) == key(c[mid - 1])) --mid;
        }
        // The upper half is copied before the resize discards it, and c is finished with before
        // push_back, which may reallocate boxes and leave c dangling.
        Box upper{std::vector<uint32_t>(c.begin() + static_cast<std::ptrdiff_t>(mid), c.end())};
        c.resize(mid);
        boxes.push_back(std::move(upper));
    }
    return boxes;
}

}  // namespace

IndexedImage quantize(const std::vector<RgbF>& pixels, int width, int height) {
    std::vector<uint32_t> colours;
    colours.reserve(pixels.size());
    for (const RgbF& p : pixels) {
        colours.push_back(uint32_t{toByte(p.r)} << 16 | uint32_t{toByte(p.g)} << 8 |
                          toByte(p.b));
    }

    IndexedImage image;
    image.width = width;
    image.height = height;
    const std::vector<Box> boxes = cut(colours);
    std::size_t used = 0;
    for (const Box& box : boxes) {
        uint64_t r = 0, g = 0, b = 0;
        for (uint32_t c : box.colours) {
            r += (c >> 16) & 0xFF;
            g += (c >> 8) & 0xFF;
            b += c & 0xFF;
        }
        // At least 1, because an empty picture still yields one empty box. Adding n / 2 rounds to
        // nearest: a sum of 10 over 4 pixels gives 3.
        const uint64_t n = std::max<uint64_t>(box.colours.size(), 1);
        image.palette[used++] = Rgb{static_cast<uint8_t>((r + n / 2) / n),
                                    static_cast<uint8_t>((g + n / 2) / n),
                                    static_cast<uint8_t>((b + n / 2) / n)};
    }
    // Unused entries stay black; the palette always has 256 entries.

    // 4 x 4 Bayer matrix, offsets in [-0.5, 0.5) of one colour step.
    static constexpr std::array<int, 16> kBayer = {0, 8, 2, 10, 12, 4, 14, 6,
                                                   3, 11, 1, 9,  15, 7, 13, 5};
    // Stretches the offsets to -1.0 (matrix entry 0) up to 0.875 (entry 15). All three channels
    // get the same offset, so the dither shifts brightness rather than hue.
    constexpr float kDitherAmplitude = 2.0f;
    image.pixels.resize(pixels.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const float d =
                (static_cast<float>(kBayer[(y & 3) * 4 + (x & 3)]) / 16.0f - 0.5f) *
                kDitherAmplitude;
            const float r = pixels[i].r + d, g = pixels[i].g + d, b = pixels[i].b + d;
            std::size_t best = 0;
            float bestDistance = 1e30f;
            for (std::size_t k = 0; k < used; ++k) {
                const float dr = r - image.palette[k].r;
                const float dg = g - image.palette[k].g;
                const float db = b - image.palette[k].b;
                // Weighted towards green, the channel the eye resolves best.
                const float distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = k;
                }
            }
            // cut stops at 256 boxes, so the index fits a byte.
            image.pixels[i] = static_cast<uint8_t>(best);
        }
    }
    return image;
}

}  // namespace corvane::panel_bitmap

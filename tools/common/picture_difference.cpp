/*
 * Measures how far a drawn picture is from an expected one and puts the result into numbers, a
 * sentence or a map. comparePictures and differenceMap share one size check and one channel
 * distance, so both judge a pixel by the same rule. The sentence comes from the stored counts; the
 * pictures passed with it supply only their sizes.
 */
#include "tools/common/picture_difference.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace corvane {

namespace {

// The largest difference of the three low bytes, not their sum: 0x102030 against 0x112840 differs
// by 1, 8 and 16, which gives 16. Bits above the lowest 24 are ignored.
int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) -
                               static_cast<int>((b >> shift) & 0xFF));
        worst = std::max(worst, d);
    }
    return worst;
}

bool sameSize(const RgbPicture& a, const RgbPicture& b) {
    return a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size();
}

}  // namespace

PictureDifference comparePictures(const RgbPicture& expected, const RgbPicture& actual,
                                  const PictureTolerance& tolerance) {
    PictureDifference d;
    d.sameSize = sameSize(expected, actual);
    if (!d.sameSize) return d;
    d.total = static_cast<long long>(expected.pixels.size());
    // The box starts inside out, so the first differing pixel sets all four sides; right and
    // bottom are exclusive.
    d.left = expected.width;
    d.top = expected.height;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const int distance = channelDistance(expected.pixel(x, y), actual.pixel(x, y));
            // Taken before the tolerance test, so describe() can name the largest difference even
            // when no pixel counts as different.
            d.worstChannel = std::max(d.worstChannel, distance);
            if (distance <= tolerance.channelTolerance) continue;
            ++d.differing;
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            d.right = std::max(d.right, x + 1);
            d.bottom = std::max(d.bottom, y + 1);
        }
    if (d.differing == 0) d.left = d.top = 0;
    return d;
}

RgbPicture differenceMap(const RgbPicture& expected, const RgbPicture& actual,
                         const PictureTolerance& tolerance) {
    if (!sameSize(expected, actual)) return {};
    RgbPicture map{actual.width, actual.height, actual.pixels};
    for (size_t i = 0; i < map.pixels.size(); ++i) {
        const bool differs = channelDistance(expected.pixels[i], actual.pixels[i]) >
                             tolerance.channelTolerance;
        // Shifting divides every channel by four at once, and the mask drops the bits that slid in
        // from the channel above: 0xFF8040 becomes 0x3F2010.
        map.pixels[i] = differs ? 0xFF0000u : (actual.pixels[i] >> 2) & 0x3F3F3Fu;
    }
    return map;
}

std::string PictureDifference::describe(const RgbPicture& expected,
                                        const RgbPicture& actual) const {
    char text[200];
    if (!sameSize) {
        std::snprintf(text, sizeof text, "the size differs: %d x %d kept, %d x %d drawn",
                      expected.width, expected.height, actual.width, actual.height);
    } else if (differing == 0) {
        std::snprintf(text, sizeof text,
                      "no pixel differs beyond the tolerance (largest channel difference %d)",
                      worstChannel);
    } else {
        std::snprintf(text, sizeof text,
                      "%lld of %lld pixels differ (%.3f%%), within x %d-%d, y %d-%d; the "
                      "largest channel difference is %d",
                      differing, total, total ? 100.0 * static_cast<double>(differing) /
                                                    static_cast<double>(total)
                                              : 0.0,
                      left, right - 1, top, bottom - 1, worstChannel);
    }
    return text;
}

}  // namespace corvane

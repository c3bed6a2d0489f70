#include "tools/tray_manager/icon/icon_art.h"

#include <algorithm>
#include <cmath>

namespace corvane::tray_icon {

namespace {

// Shapes in a unit square (0..1 both ways, y down), as coverage tests of one point.
struct Color {
    double r, g, b;
};
constexpr Color kBand{0.25, 0.25, 0.29};    // the headband
constexpr Color kCup{0.78, 0.58, 0.01};     // the panel's amber
constexpr Color kCupEdge{0.45, 0.30, 0.02}; // a darker rim, so the cup reads on light grounds

// The headband: the upper half of a ring around (0.5, 0.55).
bool inBand(double x, double y) {
    const double dx = x - 0.5, dy = y - 0.55;
    const double r = std::sqrt(dx * dx + dy * dy);
    return y <= 0.62 && r >= 0.33 && r <= 0.43;
}

// A rounded rectangle; `inset` shrinks it on every side.
bool inRoundedBox(double x, double y, double left, double top, double right, double bottom,
                  double radius, double inset) {
    left += inset, top += inset, right -= inset, bottom -= inset, radius -= inset;
    if (x < left || x > right || y < top || y > bottom) return false;
    const double cx = std::clamp(x, left + radius, right - radius);
    const double cy = std::clamp(y, top + radius, bottom - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The colour at one point, or nothing (transparent).
bool shade(double x, double y, Color& out) {
    const double edge = 0.06;
    for (const double left : {0.04, 0.70}) {
        const double right = left + 0.26, top = 0.50, bottom = 0.94, radius = 0.09;
        if (inRoundedBox(x, y, left, top, right, bottom, radius, 0.0)) {
            out = inRoundedBox(x, y, left, top, right, bottom, radius, edge) ? kCup : kCupEdge;
            return true;
        }
    }
    if (inBand(x, y)) {
        out = kBand;
        return true;
    }
    return false;
}

uint8_t byte(double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

}  // namespace

Picture drawHeadphones(int size) {
    // Each pixel averages 8 x 8 samples, so small sizes keep smooth edges.
    constexpr int kSamples = 8;
    Picture picture;
    picture.size = size;
    picture.pixels.resize(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double u = (x + (sx + 0.5) / kSamples) / size;
                    const double v = (y + (sy + 0.5) / kSamples) / size;
                    Color c{};
                    if (!shade(u, v, c)) continue;
                    r += c.r, g += c.g, b += c.b;
                    ++covered;
                }
            }
            Rgba& p = picture.pixels[static_cast<std::size_t>(y * size + x)];
            if (covered == 0) continue;
            p = {byte(r / covered), byte(g / covered), byte(b / covered),
                 byte(static_cast<double>(covered) / (kSamples * kSamples))};
        }
    }
    return picture;
}

}  // namespace corvane::tray_icon

/*
 * Paints the panel background in float RGB and reduces it to a 256-colour image. One Painter
 * carries the canvas through the whole job: the room is painted down to row 132, the plate from
 * there to the bottom, and the finished pixels go to quantize. Shapes get soft edges from a
 * coverage of 0 to 1, computed at each pixel centre and used as blend strength. The wells and
 * slider labels follow the dialog-unit constants, while the room is laid out in fixed pixel
 * numbers.
 */
#include "resources/panel_bitmap/panel_art.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "resources/panel_bitmap/median_cut.h"
#include "resources/panel_bitmap/pixel_font.h"
#include "host/resource_ids.h"

namespace corvane::panel_bitmap {

namespace {

// Rounds to nearest by adding half the denominator first: 150 * 13 / 8 is 243.75 and gives (1950 +
// 4) / 8 = 244. This holds for values of zero or more, since integer division truncates towards
// zero.
int mulDiv(int value, int numerator, int denominator) {
    return (value * numerator + denominator / 2) / denominator;
}

RgbF mix(RgbF a, RgbF b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr RgbF hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF), static_cast<float>((rgb >> 8) & 0xFF),
            static_cast<float>(rgb & 0xFF)};
}

// The palette of the picture: deep slate walls, a cool light from the back of the room.
constexpr RgbF kSkyTop = hex(0x243A4E);
constexpr RgbF kSkyBottom = hex(0x14202C);
constexpr RgbF kGlow = hex(0x3F7FA3);
constexpr RgbF kRoomLine = hex(0x6E95B0);
constexpr RgbF kRing = hex(0x8CC4E6);
constexpr RgbF kPlateTop = hex(0x1C2B39);
constexpr RgbF kPlateBottom = hex(0x111A23);
constexpr RgbF kPlateEdge = hex(0x3A5468);
constexpr RgbF kWell = hex(0x090E13);
constexpr RgbF kWellLight = hex(0x2E4456);
constexpr RgbF kTitle = hex(0xEAF4FB);
constexpr RgbF kSubtitle = hex(0x96D5F5);
constexpr RgbF kLabel = hex(0xA9BECD);
constexpr RgbF kFootnote = hex(0x6C8396);

// A float canvas, stored row by row from the top, that starts out black. Channels stay unrounded
// through the layered blends; rounding waits for quantize.
class Painter {
public:
    Painter(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<RgbF>& pixels() { return pixels_; }

    // No bounds check: callers must keep x and y inside the canvas. blend does its own clipping.
    RgbF& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    void blend(int x, int y, RgbF colour, float alpha) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
        RgbF& p = at(x, y);
        p = mix(p, colour, std::min(alpha, 1.0f));
    }

    // Coverage of a rounded rectangle with a one-pixel soft edge, by its signed distance.
    float roundedCoverage(float px, float py, PixelRect r, float radius) const {
        const float cx = r.x + r.width / 2.0f, cy = r.y + r.height / 2.0f;
        // Half sizes of the inner rectangle that lies radius inside the outline, so radius must
        // not exceed half of either side.
        const float hx = r.width / 2.0f - radius, hy = r.height / 2.0f - radius;
        const float qx = std::max(std::fabs(px - cx) - hx, 0.0f);
        const float qy = std::max(std::fabs(py - cy) - hy, 0.0f);
        const float outside = std::sqrt(qx * qx + qy * qy) - radius;
        const float inside = std::min(std::max(std::fabs(px - cx) - hx, std::fabs(py - cy) - hy),
                                      0.0f);
        // Half coverage on the outline, full half a pixel inside, none half a pixel outside. Pixel
        // centres beside a whole-number edge lie exactly half a pixel away, so straight sides stay
        // sharp and only corners soften: with radius 3 the corner pixel gets 0 and its neighbour
        // along the side about 0.59.
        return std::clamp(0.5f - (outside + inside), 0.0f, 1.0f);
    }

    void fillRounded(PixelRect r, float radius, RgbF colour, float alpha = 1.0f) {
        for (int y = std::max(r.y - 1, 0); y < std::min(r.y + r.height + 1, height_); ++y)
            for (int x = std::max(r.x - 1, 0); x < std::min(r.x + r.width + 1, width_); ++x)
                blend(x, y, colour, alpha * roundedCoverage(x + 0.5f, y + 0.5f, r, radius));
    }

    // An anti-aliased line of the given width, by distance to the segment.
    void line(float x0, float y0, float x1, float y1, float lineWidth, RgbF colour,
              float alpha) {
        // The box is widened to take in the soft edge and may leave the canvas; blend drops what
        // falls outside.
        const int left = static_cast<int>(std::floor(std::min(x0, x1) - lineWidth - 1));
        const int right = static_cast<int>(std::ceil(std::max(x0, x1) + lineWidth + 1));
        const int top = static_cast<int>(std::floor(std::min(y0, y1) - lineWidth - 1));
        const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + lineWidth + 1));
        const float dx = x1 - x0, dy = y1 - y0;
        // The lower bound keeps the division below defined when both ends coincide; the line then
        // becomes a dot.
        const float lengthSquared = std::max(dx * dx + dy * dy, 1e-6f);
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const float px = x + 0.5f - x0, py = y + 0.5f - y0;
                const float t = std::clamp((px * dx + py * dy) / lengthSquared, 0.0f, 1.0f);
                const float ex = px - t * dx, ey = py - t * dy;
                const float distance = std::sqrt(ex * ex + ey * ey);
                // A line of width 1 at y = 34 runs between the centres of rows 33 and 34, half a
                // pixel from each, so both rows get half of alpha.
                blend(x, y, colour, alpha * std::clamp(lineWidth / 2 + 0.5f - distance, 0.0f, 1.0f));
            }
        }
    }

    // Capital text in the pixel font, each font pixel a scale x scale block, with an optional
    // soft shadow one block down and to the right.
    void text(int x, int y, std::string_view s, int scale, RgbF colour, bool shadow = false) {
        // Drawn first so that the letters cover it.
        if (shadow) drawText(x + scale, y + scale, s, scale, hex(0x05080B), 0.55f);
        drawText(x, y, s, scale, colour, 1.0f);
    }

    static int textWidth(std::string_view s, int scale) {
        return s.empty() ? 0
                         : (static_cast<int>(s.size()) * kGlyphAdvance - 1) * scale;
    }

private:
    // Bit 4 of a glyph row is its leftmost column. x is a local copy that moves on by one advance
    // per character.
    void drawText(int x, int y, std::string_view s, int scale, RgbF colour, float alpha) {
        for (char c : s) {
            const Glyph g = glyphFor(c);
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int col = 0; col < kGlyphWidth; ++col)
                    if (g[row] & (0x10 >> col))
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx)
                                blend(x + col * scale + sx, y + row * scale + sy, colour, alpha);
            x += kGlyphAdvance * scale;
        }
    }

    int width_, height_;
    std::vector<RgbF> pixels_;
};

// The split between the picture of the room above and the control plate below.
constexpr int kPlateTop_y = 132;

// Writes rows 0 to 131 through the unchecked at(), so the canvas must be at least 132 pixels high.
void paintRoom(Painter& p) {
    const int w = p.width();
    // The room's back wall, where the sound starts; the view opens towards the viewer.
    const float wallLeft = 238, wallRight = 336, wallTop = 34, wallBottom = 92;
    const float sourceX = (wallLeft + wallRight) / 2, sourceY = (wallTop + wallBottom) / 2 + 6;

    for (int y = 0; y < kPlateTop_y; ++y) {
        for (int x = 0; x < w; ++x) {
            RgbF c = mix(kSkyTop, kSkyBottom, static_cast<float>(y) / kPlateTop_y);
            const float dx = (x + 0.5f - sourceX) / 150.0f, dy = (y + 0.5f - sourceY) / 90.0f;
            c = mix(c, kGlow, 0.45f * std::exp(-(dx * dx + dy * dy) * 2.2f));
            // Rings of early reflections, fading as they travel outwards.
            const float distance = std::hypot(x + 0.5f - sourceX, (y + 0.5f - sourceY) * 1.25f);
            // The radii are 16, 36, 60, 88, 120 and 156, so the gaps widen outwards while the
            // strength falls from about 0.22 to 0.04. The factor 1.25 above flattens the rings to
            // 0.8 of their width.
            for (int ring = 1; ring <= 6; ++ring) {
                const float radius = 14.0f * ring + 2.0f * ring * ring;
                const float strength = 0.30f * std::exp(-0.33f * ring);
                const float offset = (distance - radius) / 1.1f;
                c = mix(c, kRing, strength * std::exp(-offset * offset));
            }
            p.at(x, y) = c;
        }
    }

    // Perspective edges of the room: the back wall and the lines from its corners to the
    // corners of the view.
    const float viewLeft = 178, viewRight = 396, viewTop = 0, viewBottom = kPlateTop_y;
    p.line(wallLeft, wallTop, wallRight, wallTop, 1.0f, kRoomLine, 0.45f);
    p.line(wallLeft, wallBottom, wallRight, wallBottom, 1.0f, kRoomLine, 0.55f);
    p.line(wallLeft, wallTop, wallLeft, wallBottom, 1.0f, kRoomLine, 0.45f);
    p.line(wallRight, wallTop, wallRight, wallBottom, 1.0f, kRoomLine, 0.45f);
    p.line(wallLeft, wallTop, viewLeft, viewTop, 1.0f, kRoomLine, 0.30f);
    p.line(wallRight, wallTop, viewRight, viewTop, 1.0f, kRoomLine, 0.30f);
    p.line(wallLeft, wallBottom, viewLeft, viewBottom, 1.0f, kRoomLine, 0.40f);
    p.line(wallRight, wallBottom, viewRight, viewBottom, 1.0f, kRoomLine, 0.40f);
    // Floor boards running towards the back wall.
    for (int i = 1; i < 6; ++i) {
        // Equal fractions along both edges make the boards fan out: i = 3 runs straight down at x
        // = 287, while i = 1 goes from about 254 to about 214.
        const float t = i / 6.0f;
        p.line(wallLeft + (wallRight - wallLeft) * t, wallBottom,
               viewLeft + (viewRight - viewLeft) * t, viewBottom, 1.0f, kRoomLine, 0.16f);
    }

    p.text(18, 20, "CORVANE", 3, kTitle, true);
    p.text(20, 52, "HEADPHONES", 2, kSubtitle, true);
}

void paintWell(Painter& p, PixelRect item, int margin) {
    const PixelRect well{item.x - margin, item.y - margin, item.width + 2 * margin,
                         item.height + 2 * margin};
    // A lit lower edge under a dark hollow reads as a recess in the plate.
    p.fillRounded({well.x, well.y + 1, well.width, well.height}, 3.0f, kWellLight, 0.9f);
    // The same size but one pixel higher, so it covers the lighter shape except for its lowest row
    // and traces at the corners.
    p.fillRounded(well, 3.0f, kWell);
}

void paintPlate(Painter& p) {
    const int w = p.width(), h = p.height();
    for (int y = kPlateTop_y; y < h; ++y) {
        const RgbF c = mix(kPlateTop, kPlateBottom,
                           static_cast<float>(y - kPlateTop_y) / (h - kPlateTop_y));
        for (int x = 0; x < w; ++x) p.at(x, y) = c;
    }
    // Has to follow the gradient, which overwrites these rows.
    for (int x = 0; x < w; ++x) {
        p.blend(x, kPlateTop_y, kPlateEdge, 1.0f);
        p.blend(x, kPlateTop_y + 1, kPlateEdge, 0.35f);
    }

    const PixelRect room = roomSliderRect(), gain = gainSliderRect(), bypass = bypassCheckRect();
    paintWell(p, room, 3);
    paintWell(p, gain, 3);
    paintWell(p, bypass, 2);

    // Labels left of the sliders, centred on each bar's height.
    const auto label = [&](PixelRect item, std::string_view s) {
        // Right-aligned: the text ends 14 pixels left of the control, which is 11 from the well
        // with its margin of 3. The 14 in the second term is the text height assumed for centring,
        // so it goes with scale 2.
        p.text(item.x - 14 - Painter::textWidth(s, 2), item.y + (item.height - 14) / 2, s, 2,
               kLabel, true);
    };
    label(room, "ROOM");
    label(gain, "LEVEL");

    const std::string_view footnote = "HIGH QUALITY ROOM REVERBERATION FOR HEADPHONES";
    p.text((w - Painter::textWidth(footnote, 1)) / 2, h - 16, footnote, 1, kFootnote);
}

}  // namespace

// x and width count quarters of the horizontal base unit, y and height eighths of the vertical
// one. Position and size are rounded apart, so x = 1 and width = 1 give 2 and 2, ending at 4,
// though 2 units converted at once give 3.
PixelRect dialogUnitsToPixels(int x, int y, int width, int height) {
    return {mulDiv(x, kBaseUnitX, 4), mulDiv(y, kBaseUnitY, 8), mulDiv(width, kBaseUnitX, 4),
            mulDiv(height, kBaseUnitY, 8)};
}

PixelRect panelSize() {
    return dialogUnitsToPixels(0, 0, CORVANE_PANEL_DLU_WIDTH, CORVANE_PANEL_DLU_HEIGHT);
}

PixelRect roomSliderRect() {
    return dialogUnitsToPixels(CORVANE_ROOM_DLU_X, CORVANE_ROOM_DLU_Y, CORVANE_ROOM_DLU_WIDTH,
                               CORVANE_ROOM_DLU_HEIGHT);
}

PixelRect gainSliderRect() {
    return dialogUnitsToPixels(CORVANE_GAIN_DLU_X, CORVANE_GAIN_DLU_Y, CORVANE_GAIN_DLU_WIDTH,
                               CORVANE_GAIN_DLU_HEIGHT);
}

PixelRect bypassCheckRect() {
    return dialogUnitsToPixels(CORVANE_BYPASS_DLU_X, CORVANE_BYPASS_DLU_Y,
                               CORVANE_BYPASS_DLU_WIDTH, CORVANE_BYPASS_DLU_HEIGHT);
}

IndexedImage drawPanelBackground() {
    const PixelRect size = panelSize();
    Painter p(size.width, size.height);
    // The room goes first: its lines end at row 132 and spill soft pixels into the plate's top
    // row, which paintPlate then overwrites.
    paintRoom(p);
    paintPlate(p);
    return quantize(p.pixels(), size.width, size.height);
}

}  // namespace corvane::panel_bitmap

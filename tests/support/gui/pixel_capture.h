#pragma once
// What a window has painted, read back as 0xRRGGBB pixels (tools/common/window_pixels.h), with
// the look-ups the tests check a picture by.
//
// captureClient() lets pending paints run (UpdateWindow), then copies the window's client area
// from its device context. Under Wine's X11 driver the window DC reads the window's own
// surface, so the figures are exactly what the window's painting code drew.

#include <windows.h>

#include <cstdint>

#include "tools/common/rgb_picture.h"

namespace corvane::gui_test {

struct Capture : RgbPicture {
    // 0xFF000000 (no colour) outside the picture, so a wrong coordinate cannot pass a check.
    std::uint32_t at(int x, int y) const;
    // Pixels of colour in the box x, y, w, h (cut to the picture).
    int count(std::uint32_t colour, int x, int y, int w, int h) const;
    int count(std::uint32_t colour) const { return count(colour, 0, 0, width, height); }
    // Whether every pixel of the box has this colour (an empty box: true).
    bool all(std::uint32_t colour, int x, int y, int w, int h) const;
};

inline constexpr std::uint32_t kOutside = 0xFF000000u;

// The client area of a window, after its pending paints.
Capture captureClient(HWND window);

// The pixels of a device context's box (any DC: a window's, a memory DC with a bitmap).
Capture captureDc(HDC source, int x, int y, int width, int height);

}  // namespace corvane::gui_test

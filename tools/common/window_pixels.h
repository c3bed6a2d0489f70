#pragma once
// What a window painted, or what the screen shows, read back as an RgbPicture: the one place
// where the tools and tests turn a device context's pixels into 0xRRGGBB.
//
// Windows only. Under Wine's X11 driver a window's DC reads the window's own surface, so a
// client area reads exactly what the window's painting code drew; the screen's DC reads what
// the X screen shows, caption and frame included, without asking the window's thread for
// anything.

#include <windows.h>

#include "tools/common/rgb_picture.h"

namespace corvane::window_pixels {

// The pixels of a device context's box (any DC: a window's, the screen's, a memory DC with a
// bitmap). Empty (0 x 0) when the box is empty or the bitmap cannot be made.
RgbPicture fromDc(HDC source, int x, int y, int width, int height);

// The window's client area, after its pending paints (UpdateWindow).
RgbPicture clientArea(HWND window);

// The screen's pixels under the whole window, caption and frame included.
RgbPicture onScreen(HWND window);

}  // namespace corvane::window_pixels

/*
 * Copies a box of a device context into a 32-bit DIB section and hands it on as a vector of
 * 0x00RRGGBB words, which the lookup and the box checks read. The window variant paints first and
 * then copies the whole client box by the same path. If the size is not positive, or the bitmap or
 * memory DC cannot be made, the picture stays 0 x 0 and each lookup in it gives kOutside.
 */
#include "tests/support/gui/pixel_capture.h"

#include <algorithm>
#include <cstring>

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
    Capture picture;
    if (width <= 0 || height <= 0) return picture;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(source);
    if (bitmap && memory && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
        // GDI may batch drawing calls, so the batch is flushed before the bits are read directly.
        GdiFlush();
        picture.width = width;
        picture.height = height;
        picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // A 32-bit DIB holds blue, green, red, unused: as a little-endian word, 0x00RRGGBB.
        std::memcpy(picture.pixels.data(), bits, picture.pixels.size() * sizeof(std::uint32_t));
        // The unused byte has no defined value; clearing it makes plain comparison work and keeps
        // pixels distinct from kOutside.
        for (std::uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFFu;
        // A bitmap still selected into a DC cannot be deleted.
        SelectObject(memory, previous);
    }
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    return picture;
}

Capture captureClient(HWND window) {
    UpdateWindow(window);
    RECT client{};
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    Capture picture = captureDc(dc, 0, 0, client.right - client.left, client.bottom - client.top);
    ReleaseDC(window, dc);
    return picture;
}

}  // namespace corvane::gui_test

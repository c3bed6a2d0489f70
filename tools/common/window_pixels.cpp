#include "tools/common/window_pixels.h"

#include <cstring>

namespace corvane::window_pixels {

RgbPicture fromDc(HDC source, int x, int y, int width, int height) {
    RgbPicture picture;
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
        if (BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY)) {
            GdiFlush();
            picture.width = width;
            picture.height = height;
            picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            // A 32-bit DIB holds blue, green, red, unused: as a little-endian word, 0x00RRGGBB.
            std::memcpy(picture.pixels.data(), bits, picture.pixels.size() * sizeof(std::uint32_t));
            for (std::uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFFu;
        }
        SelectObject(memory, previous);
    }
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    return picture;
}

RgbPicture clientArea(HWND window) {
    UpdateWindow(window);
    RECT client{};
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    RgbPicture picture = fromDc(dc, 0, 0, client.right - client.left, client.bottom - client.top);
    ReleaseDC(window, dc);
    return picture;
}

RgbPicture onScreen(HWND window) {
    RECT area{};
    GetWindowRect(window, &area);
    HDC screen = GetDC(nullptr);
    RgbPicture picture =
        fromDc(screen, area.left, area.top, area.right - area.left, area.bottom - area.top);
    ReleaseDC(nullptr, screen);
    return picture;
}

}  // namespace corvane::window_pixels

/*
 * Encodes square pictures into one icon file held in memory. Each picture is turned into its
 * bitmap bytes first, since the directory at the front must state every image's size and offset.
 * The directory entries and the image data then follow in the order of the input.
 */
#include "tools/tray_manager/icon/ico_file.h"

#include <cstddef>

#include "resources/little_endian.h"

namespace corvane::tray_icon {

namespace {

// BITMAPINFOHEADER, the BGRA rows and the mask rows, both bottom-up.
std::vector<uint8_t> iconImage(const Picture& picture) {
    const auto size = static_cast<uint32_t>(picture.size);
    // Mask rows take one bit per pixel, rounded up to whole 32-bit words: 4 bytes for 16 pixels, 8
    // for 48.
    const uint32_t maskStride = (size + 31) / 32 * 4;
    std::vector<uint8_t> out;
    putLe32(out, 40);
    putLe32(out, size);
    putLe32(out, size * 2);  // colour rows, then mask rows
    putLe16(out, 1);
    putLe16(out, 32);
    putLe32(out, 0);  // BI_RGB
    putLe32(out, size * size * 4 + maskStride * size);
    for (int i = 0; i < 4; ++i) putLe32(out, 0);
    for (int y = picture.size - 1; y >= 0; --y) {
        for (int x = 0; x < picture.size; ++x) {
            const Rgba& p = picture.at(x, y);
            out.insert(out.end(), {p.b, p.g, p.r, p.a});
        }
    }
    for (int y = picture.size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < picture.size; ++x) {
            // Only fully transparent pixels set their bit, the leftmost in the highest bit: x = 10
            // sets 0x20 in byte 1.
            if (picture.at(x, y).a == 0) row[static_cast<std::size_t>(x / 8)] |= 0x80 >> (x % 8);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> icoFile(const std::vector<Picture>& images) {
    std::vector<std::vector<uint8_t>> encoded;
    for (const Picture& p : images) encoded.push_back(iconImage(p));
    std::vector<uint8_t> out;
    putLe16(out, 0);
    putLe16(out, 1);  // an icon, not a cursor
    putLe16(out, static_cast<uint32_t>(images.size()));
    // Image data starts after the 6-byte header and 16 bytes per entry, at 54 for three images. A
    // 16-pixel image takes 40 + 1024 + 64 = 1128 bytes, so the next would start at 1182.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto size = static_cast<uint8_t>(images[i].size);  // 256 would be written as 0
        out.insert(out.end(), {size, size, uint8_t{0}, uint8_t{0}});
        putLe16(out, 1);   // planes
        putLe16(out, 32);  // bits per pixel
        putLe32(out, static_cast<uint32_t>(encoded[i].size()));
        putLe32(out, offset);
        offset += static_cast<uint32_t>(encoded[i].size());
    }
    for (const auto& e : encoded) out.insert(out.end(), e.begin(), e.end());
    return out;
}

}  // namespace corvane::tray_icon

#pragma once
// Writes 8-bit RGB pictures as PNG files, with nothing but the standard library: one IHDR, the
// image data as a zlib stream (one deflate block with the fixed Huffman codes and greedy LZ77
// matches: plain, exact, and small enough for screenshots kept in the repository), IEND.
//
// Portable: the tools that take pictures use it under Windows, its tests run natively.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/rgb_picture.h"

namespace corvane::png {

// pixels: width * height values 0xRRGGBB, row by row from the top.
std::vector<uint8_t> encodeRgb(int width, int height, const std::vector<uint32_t>& pixels);

// Writes encodeRgb's bytes to `path`; false (with errno set by the C library) when the file
// cannot be written completely.
bool writeRgbFile(const std::string& path, int width, int height,
                  const std::vector<uint32_t>& pixels);
inline bool writeRgbFile(const std::string& path, const RgbPicture& picture) {
    return writeRgbFile(path, picture.width, picture.height, picture.pixels);
}

// The eight bytes every PNG file starts with.
inline constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// CRC-32 (ISO 3309, as PNG chunks use it) and Adler-32 (as zlib streams end with it).
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, size_t size);

}  // namespace corvane::png

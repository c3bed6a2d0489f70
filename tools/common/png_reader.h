#pragma once
// Reads PNG files back into RgbPicture, with nothing but the standard library, so that a
// picture kept in the repository can be compared with what the code draws now, in either
// build. Takes what PNG tools commonly write: 8-bit truecolour with or without alpha (the
// alpha dropped) and 8-bit palette pictures, not interlaced, with any of the five row filters
// and deflate blocks of every kind (stored, fixed and dynamic codes). Everything else, and
// every damaged file (bad signature, CRC, zlib header, Adler-32 or deflate data, wrong amount
// of image data), is refused with a message.
//
// Portable: its tests run natively.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/rgb_picture.h"

namespace corvane::png {

// The picture in `bytes`; false with `error` saying what is wrong.
bool decodeRgb(const std::vector<uint8_t>& bytes, RgbPicture& picture, std::string& error);

// decodeRgb of the file at `path`; a file that cannot be read is an error too.
bool readRgbFile(const std::string& path, RgbPicture& picture, std::string& error);

// The bytes a zlib stream (RFC 1950) holds, at most `limit` of them; false with `error` when
// the stream is damaged or holds more.
bool inflateZlib(const std::vector<uint8_t>& stream, size_t limit, std::vector<uint8_t>& out,
                 std::string& error);

}  // namespace corvane::png

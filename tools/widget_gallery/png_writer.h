#pragma once
// Writes 0xRRGGBB pixels as an 8-bit RGB PNG (zlib-compressed).

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// False (with a reason in error) when the file cannot be written.
bool writePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels, std::string& error);

}  // namespace corvane

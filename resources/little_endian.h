#pragma once
// Appends little-endian words to a byte buffer, as the Windows file formats the build's
// drawing programs write (.bmp, .ico) store them.
#include <cstdint>
#include <vector>

namespace corvane {

inline void putLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

}  // namespace corvane

#pragma once
// Integer scaling of the line and tap table to a sample rate (64-bit, no floating point).

#include <cstdint>

namespace corvane::layout {

// A Q23 scale times rate / 48000, truncated toward zero.
inline constexpr int64_t rateFactor(int32_t scale, int32_t rate) {
    return int64_t{scale} * rate / 48000;
}

// A table length in samples scaled by a Q23 factor, rounded half up.
inline constexpr int32_t scaledLength(int32_t length, int64_t factor) {
    return static_cast<int32_t>((length * factor + (int64_t{1} << 22)) >> 23);
}

}  // namespace corvane::layout

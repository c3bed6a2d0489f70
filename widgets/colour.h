#pragma once
// Colours as property scripts write them: 0xRRGGBB, red in bits 16-23, the top byte ignored.
// Only the Canvas turns them into device colours (red in the low byte, as a Win32 COLORREF).

#include <cstdint>

namespace corvane {

using Colour = std::int32_t;

inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kBlack = 0x000000;

// Each 8-bit channel mixed as a + t * (b - a) in floating point (the float t widened to
// double), truncated toward zero. t = 0 gives a,
// t = 1 gives b; the widgets shade with t = 0.1, 0.2, 0.3, 0.75 towards white or black.
Colour blend(Colour a, Colour b, float t);

// 0xRRGGBB -> device colour 0x00BBGGRR.
constexpr std::uint32_t deviceColour(Colour colour) {
    const auto c = static_cast<std::uint32_t>(colour);
    return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
}

// The red and blue bytes exchanged, the top byte cleared: device colour <-> 0xRRGGBB.
constexpr Colour swapRedBlue(std::uint32_t value) {
    return static_cast<Colour>(((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16));
}

}  // namespace corvane

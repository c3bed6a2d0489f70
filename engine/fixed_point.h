#pragma once
// The engine's integer arithmetic and its two float conversions.
//
// All signal sums wrap as 32-bit two's complement; they are done on uint32_t so that the
// wrap is defined behaviour. Products are rounded one by one, so the order of additions
// never changes a result.

#include <cstdint>

#include "engine/nearest_even.h"

namespace corvane::fixed {

inline constexpr int32_t wrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline constexpr int32_t wrapAdd(int32_t a, int32_t b, int32_t c) {
    return wrapAdd(wrapAdd(a, b), c);
}

// a * b / 2^n rounded to nearest, halves up: 64-bit product plus 2^(n-1), arithmetic shift,
// low 32 bits kept.
template <int n>
inline constexpr int32_t mulShift(int32_t a, int32_t b) {
    static_assert(n >= 1 && n <= 32);
    const int64_t product = static_cast<int64_t>(a) * b + (int64_t{1} << (n - 1));
    return static_cast<int32_t>(product >> n);
}

inline constexpr int32_t m31(int32_t a, int32_t b) { return mulShift<31>(a, b); }
inline constexpr int32_t m30(int32_t a, int32_t b) { return mulShift<30>(a, b); }
inline constexpr int32_t m23(int32_t a, int32_t b) { return mulShift<23>(a, b); }

// A 32-bit shift left that wraps (inputGain x 8).
inline constexpr int32_t wrapShiftLeft(int32_t a, int bits) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) << bits);
}

// Nearest integer, ties to even, in any rounding mode (engine/nearest_even.h).
using rounding::nearestTiesToEven;

// Step 1 of every frame: the mono input sample, (L + R) x 0.5 x 2^20 computed in double,
// rounded to float, then to the nearest integer.
inline int32_t monoInputSample(float left, float right) {
    const double sum = static_cast<double>(left) + static_cast<double>(right);
    const float scaled = static_cast<float>(sum * 0.5 * 1048576.0);
    return nearestTiesToEven(scaled);
}

// The last step: the Q20 output sample as float (nearest float, then exactly x 2^-20).
inline float outputSample(int32_t v) {
    return static_cast<float>(v) * (1.0f / 1048576.0f);
}

}  // namespace corvane::fixed

#pragma once
// One step of an input filter's recurrence, y = X + M31(c, y_prev), as one 64-bit
// multiply-add: the low 32 bits of (c x y_prev + 2^30) >> 31, plus X, are bits 31 ... 62 of
// c x y_prev + (X x 2^31 + 2^30). The sum may wrap past 64 bits without touching them, and
// X may enter zero-extended, as those bits do not depend on its upper half.
//
// 64-bit code doubles both terms: bits 31 ... 62 become bits 32 ... 63, so an arithmetic
// shift by 32 leaves y already sign-extended for the next multiply (no extension between
// steps), and the addend is X in the upper half over 2^31 in the lower one. 32-bit code keeps
// the single terms, where c x y_prev is one 32 x 32 -> 64-bit multiply.

#include <cstdint>

namespace corvane::blocked {

#if defined(__x86_64__) || defined(__aarch64__)
inline constexpr int kChainShift = 32;
using ChainValue = int64_t;  // y, sign-extended

inline int64_t chainCoef(int32_t c) { return int64_t{c} * 2; }

inline int64_t chainStep(int64_t c, int64_t prev, int64_t addend) {
    // Unsigned, as 2c x y may reach 2^63; the low 64 bits equal the signed product's.
    const uint64_t sum = static_cast<uint64_t>(c) * static_cast<uint64_t>(prev) + static_cast<uint64_t>(addend);
    return static_cast<int64_t>(sum) >> 32;
}
#else
inline constexpr int kChainShift = 31;
using ChainValue = int32_t;

inline int32_t chainCoef(int32_t c) { return c; }

inline int32_t chainStep(int32_t c, int32_t prev, int64_t addend) {
    const uint64_t sum = static_cast<uint64_t>(int64_t{c} * prev) + static_cast<uint64_t>(addend);
    return static_cast<int32_t>(sum >> 31);
}
#endif

// The addend of a step for the term X.
inline int64_t chainAddend(int32_t x) {
    return static_cast<int64_t>((uint64_t{static_cast<uint32_t>(x)} << kChainShift) |
                                (uint64_t{1} << (kChainShift - 1)));
}

}  // namespace corvane::blocked

#pragma once
// Four-frame lane type with SSE2 only, and the float conversions the SSE4.1 lane type shares.
// Each function selects SSE2 itself, so this header needs no compiler flags; include it only
// on x86.

#include <immintrin.h>

#include <cstdint>

#include "engine/chain_step.h"
#include "engine/nearest_even.h"

namespace corvane::blocked::sse {

#define CORVANE_SSE2 __attribute__((target("sse2")))

// A signal vector with its odd lanes moved into the even (multiplied) halves.
struct Signal {
    __m128i v;
    __m128i odd;
};

CORVANE_SSE2 inline __m128i load(const int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

CORVANE_SSE2 inline void store(int32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// From memory the odd lanes come from a second load one cell on (it reads one cell past the
// four, whose value lands in an unused half); from a register, by a 64-bit shift.
CORVANE_SSE2 inline Signal signalAt(const int32_t* p) { return {load(p), load(p + 1)}; }
CORVANE_SSE2 inline Signal signalOf(__m128i v) { return {v, _mm_srli_epi64(v, 32)}; }

// A comb's two reads: the cells at its read end (near) and the cells one on (far, which the
// caller passes, one cell above near). The far cells are near's odd lanes; their own odd lanes
// come by a shift rather than a load two cells on: that load would reach the first cell the
// previous block stored at the next line's write position, and a load that only partly
// overlaps a store still in flight cannot take its data from the store.
CORVANE_SSE2 inline void pairAt(const int32_t* nearCells, const int32_t* farCells, Signal& near,
                                Signal& far) {
    const __m128i next = load(farCells);
    near = {load(nearCells), next};
    far = signalOf(next);
}

// Even lanes: bits n ... n+31 of the 64-bit sums shifted down into the low halves; odd lanes:
// shifted up into the high halves.
template <int n>
CORVANE_SSE2 inline void shiftedHalves(__m128i evenSum, __m128i oddSum, __m128i& even,
                                       __m128i& odd) {
    even = _mm_srli_epi64(evenSum, n);
    odd = _mm_slli_epi64(oddSum, 32 - n);
}

// Two frames (L, R, L, R) to their mono sums (L + R) x 2^19 in double, rounded to float, in
// lanes 0 and 1.
CORVANE_SSE2 inline __m128 monoPair(__m128 frames) {
    const __m128d first = _mm_cvtps_pd(frames);
    const __m128d second = _mm_cvtps_pd(_mm_movehl_ps(frames, frames));
    const __m128d sums = _mm_add_pd(_mm_unpacklo_pd(first, second), _mm_unpackhi_pd(first, second));
    return _mm_cvtpd_ps(_mm_mul_pd(sums, _mm_set1_pd(524288.0)));
}

// Four frames of interleaved input to their Q20 mono samples, in frame order.
CORVANE_SSE2 inline __m128i monoSamples(const float* in) {
    const __m128 a = monoPair(_mm_loadu_ps(in));
    const __m128 b = monoPair(_mm_loadu_ps(in + 4));
    return rounding::nearestTiesToEven4(_mm_movelh_ps(a, b));
}

// Frame order: lane i of the result is lane i - 1 of cur, lane 0 the last lane of last.
CORVANE_SSE2 inline __m128i previousFrames(__m128i cur, __m128i last) {
    return _mm_or_si128(_mm_slli_si128(cur, 4), _mm_srli_si128(last, 12));
}

// Frame order: k[i] = chainAddend(x[i]).
CORVANE_SSE2 inline void chainAddends(__m128i x, int64_t* k) {
    if constexpr (kChainShift == 32) {
        // x in the upper halves, 2^31 in the lower ones.
        const __m128i half = _mm_set1_epi32(INT32_MIN);
        store(reinterpret_cast<int32_t*>(k), _mm_unpacklo_epi32(half, x));
        store(reinterpret_cast<int32_t*>(k + 2), _mm_unpackhi_epi32(half, x));
    } else {
        const __m128i zero = _mm_setzero_si128();
        const __m128i half = _mm_set1_epi64x(int64_t{1} << 30);
        store(reinterpret_cast<int32_t*>(k), _mm_or_si128(_mm_slli_epi64(_mm_unpacklo_epi32(x, zero), 31), half));
        store(reinterpret_cast<int32_t*>(k + 2), _mm_or_si128(_mm_slli_epi64(_mm_unpackhi_epi32(x, zero), 31), half));
    }
}

// Q20 outputs in lane order (lane j = frame 3 - j) to four interleaved float frames.
CORVANE_SSE2 inline void outputFrames(__m128i left, __m128i right, float* out) {
    const __m128 scale = _mm_set1_ps(1.0f / 1048576.0f);
    __m128 l = _mm_mul_ps(_mm_cvtepi32_ps(left), scale);
    __m128 r = _mm_mul_ps(_mm_cvtepi32_ps(right), scale);
    l = _mm_shuffle_ps(l, l, _MM_SHUFFLE(0, 1, 2, 3));
    r = _mm_shuffle_ps(r, r, _MM_SHUFFLE(0, 1, 2, 3));
    _mm_storeu_ps(out, _mm_unpacklo_ps(l, r));
    _mm_storeu_ps(out + 4, _mm_unpackhi_ps(l, r));
}

// The SSE2 lane type. SSE2 multiplies only unsigned 32 x 32 -> 64 bits; the signed product
// differs by 2^32 x ((a < 0 ? b : 0) + (b < 0 ? a : 0)) modulo 2^64. As the result keeps bits
// n ... n+31 (n <= 31), that correction is subtracted after the shift, times 2^(32-n).
struct Sse2Lanes {
    using V = __m128i;
    using Signal = sse::Signal;
    struct Coef {
        __m128i value;
        __m128i negative;  // all ones where the coefficient is negative
    };
    static constexpr int kLanes = 4;
    static constexpr bool kWeaveRecurrences = false;
    static constexpr bool kShareProducts = false;  // see sharesProducts
    static constexpr bool kNearFarShared = false;  // has mulNearFar

    CORVANE_SSE2 static Coef coef(int32_t c) {
        return {_mm_set1_epi32(c), _mm_set1_epi32(c < 0 ? -1 : 0)};
    }
    CORVANE_SSE2 static V load(const int32_t* p) { return sse::load(p); }
    CORVANE_SSE2 static void store(int32_t* p, V v) { sse::store(p, v); }
    CORVANE_SSE2 static Signal signalAt(const int32_t* p) { return sse::signalAt(p); }
    CORVANE_SSE2 static Signal signalOf(V v) { return sse::signalOf(v); }
    CORVANE_SSE2 static void pairAt(const int32_t* nearCells, const int32_t* farCells,
                                    Signal& near, Signal& far) {
        sse::pairAt(nearCells, farCells, near, far);
    }
    CORVANE_SSE2 static V add(V a, V b) { return _mm_add_epi32(a, b); }

    template <int n>
    CORVANE_SSE2 static V mul(const Signal& a, const Coef& c) {
        const __m128i round = _mm_set1_epi64x(int64_t{1} << (n - 1));
        __m128i even, odd;
        shiftedHalves<n>(_mm_add_epi64(_mm_mul_epu32(a.v, c.value), round),
                         _mm_add_epi64(_mm_mul_epu32(a.odd, c.value), round), even, odd);
        const __m128i low = _mm_set1_epi64x(0xFFFFFFFF);
        const __m128i unsignedResult = _mm_or_si128(_mm_and_si128(even, low), _mm_andnot_si128(low, odd));
        const __m128i correction = _mm_add_epi32(_mm_and_si128(_mm_srai_epi32(a.v, 31), c.value),
                                                 _mm_and_si128(c.negative, a.v));
        return _mm_sub_epi32(unsignedResult, _mm_slli_epi32(correction, 32 - n));
    }

    CORVANE_SSE2 static V inputVector(const float* in, const Coef& g8) {
        return mul<23>(signalOf(monoSamples(in)), g8);
    }
    CORVANE_SSE2 static V previousFrames(V cur, V last) { return sse::previousFrames(cur, last); }
    CORVANE_SSE2 static void chainAddends(V x, int64_t* k) { sse::chainAddends(x, k); }
    CORVANE_SSE2 static void outputFrames(V left, V right, float* out) {
        sse::outputFrames(left, right, out);
    }
};

#undef CORVANE_SSE2

}  // namespace corvane::blocked::sse

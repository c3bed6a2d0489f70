#pragma once
// Nearest integer, ties to even, whatever the processor's rounding mode: the one home of this
// rounding, as a scalar function and its four- and eight-lane forms, which give the same bits
// lane by lane. Truncation is exact and mode-free, and so is the remaining fraction, which then
// decides a correction by one. Values beyond the 32-bit range clamp to its ends; NaN gives 0.
//
// The lane forms select their instruction set themselves (SSE2, AVX2), so this header needs no
// compiler flags; call them only where the processor has it.

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#endif

namespace corvane::rounding {

inline int32_t nearestTiesToEven(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    int32_t t = static_cast<int32_t>(v);
    const float fraction = v - static_cast<float>(t);
    const int32_t odd = t & 1;
    if (fraction > 0.5f || (fraction == 0.5f && odd)) ++t;
    if (fraction < -0.5f || (fraction == -0.5f && odd)) --t;
    return t;
}

#if defined(__i386__) || defined(__x86_64__)

__attribute__((target("sse2"))) inline __m128i nearestTiesToEven4(__m128 v) {
    const __m128i truncated = _mm_cvttps_epi32(v);
    const __m128 fraction = _mm_sub_ps(v, _mm_cvtepi32_ps(truncated));
    const __m128i one = _mm_set1_epi32(1);
    const __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(truncated, one), one));
    const __m128 half = _mm_set1_ps(0.5f), minusHalf = _mm_set1_ps(-0.5f);
    const __m128 up = _mm_or_ps(_mm_cmpgt_ps(fraction, half),
                                _mm_and_ps(_mm_cmpeq_ps(fraction, half), odd));
    const __m128 down = _mm_or_ps(_mm_cmplt_ps(fraction, minusHalf),
                                  _mm_and_ps(_mm_cmpeq_ps(fraction, minusHalf), odd));
    // The masks are -1 where true.
    __m128i t = _mm_add_epi32(_mm_sub_epi32(truncated, _mm_castps_si128(up)), _mm_castps_si128(down));
    const __m128i high = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(2147483648.0f)));
    const __m128i low = _mm_castps_si128(_mm_cmple_ps(v, _mm_set1_ps(-2147483648.0f)));
    const __m128i ordered = _mm_castps_si128(_mm_cmpord_ps(v, v));
    t = _mm_andnot_si128(_mm_or_si128(high, low), t);
    t = _mm_or_si128(t, _mm_and_si128(high, _mm_set1_epi32(INT32_MAX)));
    t = _mm_or_si128(t, _mm_and_si128(low, _mm_set1_epi32(INT32_MIN)));
    return _mm_and_si128(t, ordered);
}

__attribute__((target("avx2"))) inline __m256i nearestTiesToEven8(__m256 v) {
    const __m256i truncated = _mm256_cvttps_epi32(v);
    const __m256 fraction = _mm256_sub_ps(v, _mm256_cvtepi32_ps(truncated));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256 odd = _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(truncated, one), one));
    const __m256 half = _mm256_set1_ps(0.5f), minusHalf = _mm256_set1_ps(-0.5f);
    const __m256 up = _mm256_or_ps(_mm256_cmp_ps(fraction, half, _CMP_GT_OQ),
                                   _mm256_and_ps(_mm256_cmp_ps(fraction, half, _CMP_EQ_OQ), odd));
    const __m256 down = _mm256_or_ps(_mm256_cmp_ps(fraction, minusHalf, _CMP_LT_OQ),
                                     _mm256_and_ps(_mm256_cmp_ps(fraction, minusHalf, _CMP_EQ_OQ), odd));
    __m256i t = _mm256_add_epi32(_mm256_sub_epi32(truncated, _mm256_castps_si256(up)),
                                 _mm256_castps_si256(down));
    const __m256 high = _mm256_cmp_ps(v, _mm256_set1_ps(2147483648.0f), _CMP_GE_OQ);
    const __m256 low = _mm256_cmp_ps(v, _mm256_set1_ps(-2147483648.0f), _CMP_LE_OQ);
    t = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(t),
                                             _mm256_castsi256_ps(_mm256_set1_epi32(INT32_MAX)), high));
    t = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(t),
                                             _mm256_castsi256_ps(_mm256_set1_epi32(INT32_MIN)), low));
    return _mm256_and_si256(t, _mm256_castps_si256(_mm256_cmp_ps(v, v, _CMP_ORD_Q)));
}

#endif

}  // namespace corvane::rounding

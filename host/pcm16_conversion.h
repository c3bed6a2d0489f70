#pragma once
// Conversion between a player's interleaved 16-bit PCM and the effect's float samples.
//
// In:  sample × 2^-15, exact in single precision, so -32768 becomes -1.0.
// Out: clamp to ±1.0, × 32760 in single precision (not 32767 or 32768, which keeps a full-scale
//      output a little inside the 16-bit range), round to the nearest integer with ties to
//      even, keep the low 16 bits.
//
// The rounding does not depend on the processor's rounding mode, which a host may have
// changed (engine/nearest_even.h). A NaN becomes 0, the value the processor's own
// float-to-integer conversion ("integer indefinite", 0x80000000) leaves in the low 16 bits.
//
// Samples are read and written with unaligned loads and stores, so a player's buffer need not
// be 2-byte aligned.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/nearest_even.h"

namespace corvane {

inline constexpr float kPcm16InputScale = 0.000030517578125f;  // 2^-15
inline constexpr float kPcm16OutputScale = 32760.0f;
inline constexpr size_t kPcm16SampleBytes = 2;

static_assert(kPcm16InputScale * 32768.0f == 1.0f);

inline float pcm16ToFloat(int16_t sample) noexcept {
    return static_cast<float>(sample) * kPcm16InputScale;
}

inline int16_t floatToPcm16(float value) noexcept {
    const float limited = value > 1.0f ? 1.0f : (value < -1.0f ? -1.0f : value);
    const float scaled = limited * kPcm16OutputScale;
    // A NaN passes both comparisons and rounds to 0.
    return static_cast<int16_t>(static_cast<uint16_t>(rounding::nearestTiesToEven(scaled)));
}

// The buffer loops below take eight samples at a time in SSE2 registers (every processor the
// DLL runs on has SSE2) and finish with the per-sample functions above; both give the same
// bits. A NaN survives the vector clamp (maxps/minps return their second operand when one is
// NaN) and comes out as 0, as the scalar path's NaN does.
//
// Out of float, the rounding is the costly part. The processor's own conversion (cvtps2dq)
// rounds to nearest with ties to even exactly when the rounding mode is round-to-nearest,
// which is how every player leaves it: then each sample costs a clamp, a multiply and one
// conversion. A NaN converts to "integer indefinite", 0x80000000, whose low 16 bits are 0.
// Under any other mode the loop rounds with engine/nearest_even.h, which ignores the mode.
// Either way the multiply by 32760 rounds in the host's mode, as the scalar path's does.

#if defined(__SSE2__)
namespace pcm16_sse2 {

inline __m128 limitedAndScaled(const float* in) noexcept {
    const __m128 limited =
        _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_set1_ps(-1.0f), _mm_loadu_ps(in)));
    return _mm_mul_ps(limited, _mm_set1_ps(kPcm16OutputScale));
}

// The low 16 bits of each lane, sign-extended, so that packing them is exact.
inline __m128i low16(__m128i v) noexcept { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }

// Eight floats to eight 16-bit samples, any rounding mode.
inline __m128i floatToPcm16x8(const float* in) noexcept {
    return _mm_packs_epi32(low16(rounding::nearestTiesToEven4(limitedAndScaled(in))),
                           low16(rounding::nearestTiesToEven4(limitedAndScaled(in + 4))));
}

// The same, only while the rounding mode is round-to-nearest. Clamped samples lie within
// +-32760, so packing saturates nothing but a NaN's 0x80000000, to -32768, which no other
// sample becomes; that one is set to 0.
inline __m128i floatToPcm16x8Nearest(const float* in) noexcept {
    const __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(limitedAndScaled(in)),
                                           _mm_cvtps_epi32(limitedAndScaled(in + 4)));
    return _mm_andnot_si128(_mm_cmpeq_epi16(packed, _mm_set1_epi16(INT16_MIN)), packed);
}

inline bool roundsToNearest() noexcept {
    return (_mm_getcsr() & _MM_ROUND_MASK) == _MM_ROUND_NEAREST;
}

template <__m128i (*convert8)(const float*)>
inline size_t floatGroupsToPcm16(const float* in, unsigned char* bytes, size_t count) noexcept {
    size_t i = 0;
    for (const size_t groups = count - count % 8; i < groups; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i * kPcm16SampleBytes), convert8(in + i));
    return i;
}

}  // namespace pcm16_sse2
#endif

// `count` samples from the 16-bit buffer at `pcm` into `out`.
inline void convertPcm16ToFloat(const void* pcm, float* out, size_t count) noexcept {
    const auto* bytes = static_cast<const unsigned char*>(pcm);
    size_t i = 0;
#if defined(__SSE2__)
    // Each sample unpacked into the upper half of a 32-bit lane is the sample x 2^16, which
    // converts to float exactly; x 2^-31 then gives sample x 2^-15, the same bits.
    const __m128 scale = _mm_set1_ps(kPcm16InputScale / 65536.0f);
    const __m128i zero = _mm_setzero_si128();
    for (const size_t groups = count - count % 8; i < groups; i += 8) {
        const __m128i pcm8 =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i * kPcm16SampleBytes));
        const __m128i low = _mm_unpacklo_epi16(zero, pcm8);
        const __m128i high = _mm_unpackhi_epi16(zero, pcm8);
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_cvtepi32_ps(low), scale));
        _mm_storeu_ps(out + i + 4, _mm_mul_ps(_mm_cvtepi32_ps(high), scale));
    }
#endif
    for (; i < count; ++i) {
        int16_t sample;
        std::memcpy(&sample, bytes + i * kPcm16SampleBytes, sizeof sample);
        out[i] = pcm16ToFloat(sample);
    }
}

// `count` floats from `in` over the 16-bit buffer at `pcm`.
inline void convertFloatToPcm16(const float* in, void* pcm, size_t count) noexcept {
    auto* bytes = static_cast<unsigned char*>(pcm);
    size_t i = 0;
#if defined(__SSE2__)
    // The mode is read once per buffer: a host changes it between calls, if ever.
    i = pcm16_sse2::roundsToNearest()
            ? pcm16_sse2::floatGroupsToPcm16<pcm16_sse2::floatToPcm16x8Nearest>(in, bytes, count)
            : pcm16_sse2::floatGroupsToPcm16<pcm16_sse2::floatToPcm16x8>(in, bytes, count);
#endif
    for (; i < count; ++i) {
        const int16_t sample = floatToPcm16(in[i]);
        std::memcpy(bytes + i * kPcm16SampleBytes, &sample, sizeof sample);
    }
}

}  // namespace corvane

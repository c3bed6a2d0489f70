// The stage-blocked path with SSE2: four frames per register.
//
// SSE2 multiplies only unsigned 32 x 32 -> 64 bits. The signed product differs from the
// unsigned one by 2^32 x ((a < 0 ? b : 0) + (b < 0 ? a : 0)) modulo 2^64; since the result
// keeps bits n ... n+31 of the product (n <= 31), that correction is subtracted after the
// shift as a 32-bit value times 2^(32-n).

#include <algorithm>

#include "engine/blocked_layout.h"
#include "engine/blocked_paths.h"
#include "engine/lanes_scalar.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

namespace corvane::blocked {
namespace {
#define REVERB_TARGET __attribute__((target("sse2")))

struct Sse2Lanes {
    using V = __m128i;
    static constexpr int kLanes = kSseLanes;
    REVERB_TARGET static V load(const int32_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    REVERB_TARGET static void store(int32_t* p, V v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    REVERB_TARGET static V add(V a, V b) { return _mm_add_epi32(a, b); }
    // Per lane: low 32 bits of (a * coefficient + 2^(n-1)) >> n. Even lanes are shifted into
    // place from the right, odd lanes from the left.
    template <int n>
    REVERB_TARGET static V mul(V a, int32_t coefficient) {
        const __m128i b = _mm_set1_epi32(coefficient);
        const __m128i round = _mm_set1_epi64x(int64_t{1} << (n - 1));
        const __m128i low = _mm_set1_epi64x(0xFFFFFFFF);
        const __m128i even = _mm_srli_epi64(_mm_add_epi64(_mm_mul_epu32(a, b), round), n);
        const __m128i odd =
            _mm_slli_epi64(_mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(a, 32), b), round), 32 - n);
        const __m128i unsignedResult =
            _mm_or_si128(_mm_and_si128(even, low), _mm_andnot_si128(low, odd));
        const __m128i correction = _mm_add_epi32(_mm_and_si128(_mm_srai_epi32(a, 31), b),
                                                 _mm_and_si128(_mm_srai_epi32(b, 31), a));
        return _mm_sub_epi32(unsignedResult, _mm_slli_epi32(correction, 32 - n));
    }
};

#include "engine/blocked_kernel.inc"
#undef REVERB_TARGET
}  // namespace

void processSse2(ReverbEngine& e, const float* in, float* out, int frames) {
    processBlocked<Sse2Lanes>(e, in, out, frames);
}

}  // namespace corvane::blocked

#else

namespace corvane::blocked {
void processSse2(ReverbEngine& e, const float* in, float* out, int frames) {
    processScalar(e, in, out, frames);
}
}  // namespace corvane::blocked

#endif

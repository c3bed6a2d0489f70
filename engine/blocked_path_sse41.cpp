// The stage-blocked path with SSE4.1: four frames per register, signed 32 x 32 -> 64 multiply.

#include <algorithm>

#include "engine/blocked_layout.h"
#include "engine/blocked_paths.h"
#include "engine/lanes_scalar.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

namespace corvane::blocked {
namespace {
#define REVERB_TARGET __attribute__((target("sse4.1")))

struct Sse41Lanes {
    using V = __m128i;
    static constexpr int kLanes = kSseLanes;
    REVERB_TARGET static V load(const int32_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    REVERB_TARGET static void store(int32_t* p, V v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    REVERB_TARGET static V add(V a, V b) { return _mm_add_epi32(a, b); }
    // Per lane: low 32 bits of (a * coefficient + 2^(n-1)) >> n. Only those bits are kept,
    // so logical 64-bit shifts serve; odd lanes are shifted into place from the left.
    template <int n>
    REVERB_TARGET static V mul(V a, int32_t coefficient) {
        const __m128i b = _mm_set1_epi32(coefficient);
        const __m128i round = _mm_set1_epi64x(int64_t{1} << (n - 1));
        const __m128i even = _mm_srli_epi64(_mm_add_epi64(_mm_mul_epi32(a, b), round), n);
        const __m128i odd =
            _mm_slli_epi64(_mm_add_epi64(_mm_mul_epi32(_mm_srli_epi64(a, 32), b), round), 32 - n);
        return _mm_blend_epi16(even, odd, 0xCC);
    }
};

#include "engine/blocked_kernel.inc"
#undef REVERB_TARGET
}  // namespace

void processSse41(ReverbEngine& e, const float* in, float* out, int frames) {
    processBlocked<Sse41Lanes>(e, in, out, frames);
}

}  // namespace corvane::blocked

#else

namespace corvane::blocked {
void processSse41(ReverbEngine& e, const float* in, float* out, int frames) {
    processScalar(e, in, out, frames);
}
}  // namespace corvane::blocked

#endif

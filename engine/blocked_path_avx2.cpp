// The stage-blocked path with AVX2: eight frames per register.

#include <algorithm>

#include "engine/blocked_layout.h"
#include "engine/blocked_paths.h"
#include "engine/lanes_scalar.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

namespace corvane::blocked {
namespace {
#define REVERB_TARGET __attribute__((target("avx2")))

struct Avx2Lanes {
    using V = __m256i;
    static constexpr int kLanes = kAvx2Lanes;
    REVERB_TARGET static V load(const int32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    REVERB_TARGET static void store(int32_t* p, V v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    REVERB_TARGET static V add(V a, V b) { return _mm256_add_epi32(a, b); }
    // Per lane: low 32 bits of (a * coefficient + 2^(n-1)) >> n. Only those bits are kept,
    // so logical 64-bit shifts serve; odd lanes are shifted into place from the left.
    template <int n>
    REVERB_TARGET static V mul(V a, int32_t coefficient) {
        const __m256i b = _mm256_set1_epi32(coefficient);
        const __m256i round = _mm256_set1_epi64x(int64_t{1} << (n - 1));
        const __m256i even = _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epi32(a, b), round), n);
        const __m256i odd =
            _mm256_slli_epi64(_mm256_add_epi64(_mm256_mul_epi32(_mm256_srli_epi64(a, 32), b), round), 32 - n);
        return _mm256_blend_epi32(even, odd, 0xAA);
    }
};

#include "engine/blocked_kernel.inc"
#undef REVERB_TARGET
}  // namespace

void processAvx2(ReverbEngine& e, const float* in, float* out, int frames) {
    processBlocked<Avx2Lanes>(e, in, out, frames);
}

}  // namespace corvane::blocked

#else

namespace corvane::blocked {
void processAvx2(ReverbEngine& e, const float* in, float* out, int frames) {
    processScalar(e, in, out, frames);
}
}  // namespace corvane::blocked

#endif

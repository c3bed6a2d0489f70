// The stage-blocked path with AVX2: eight frames per register.

#include "engine/blocked_layout.h"
#include "engine/blocked_paths.h"
#include "engine/lanes_scalar.h"
#include "engine/nearest_even.h"

#include <new>
#include <type_traits>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

namespace corvane::blocked {
namespace {
#define REVERB_TARGET __attribute__((target("avx2")))

struct Avx2Lanes {
    using V = __m256i;
    using Coef = __m256i;
    // A signal vector with its odd lanes moved into the even (multiplied) halves.
    struct Signal {
        __m256i v;
        __m256i odd;
    };
    static constexpr int kLanes = kAvx2Lanes;
    static constexpr bool kWeaveRecurrences = true;
    static constexpr bool kShareProducts = true;  // see sharesProducts
    static constexpr bool kNearFarShared = true;  // has mulNearFar

    REVERB_TARGET static Coef coef(int32_t c) { return _mm256_set1_epi32(c); }
    REVERB_TARGET static V load(const int32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    REVERB_TARGET static void store(int32_t* p, V v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    // From memory the odd lanes come from a second load one cell on (it reads one cell past
    // the eight, whose value lands in an unused half); from a register, by a 64-bit shift.
    REVERB_TARGET static Signal signalAt(const int32_t* p) { return {load(p), load(p + 1)}; }
    REVERB_TARGET static Signal signalOf(V v) { return {v, _mm256_srli_epi64(v, 32)}; }
    // The cells at p (near) and one on (far), as a comb reads them; the far cells' odd lanes
    // by a shift, see sse::pairAt.
    REVERB_TARGET static void pairAt(const int32_t* nearCells, const int32_t* farCells,
                                     Signal& near, Signal& far) {
        const V next = load(farCells);
        near = {load(nearCells), next};
        far = signalOf(next);
    }
    REVERB_TARGET static V add(V a, V b) { return _mm256_add_epi32(a, b); }

    // Per lane: the low 32 bits of (a * c + 2^(n-1)) >> n; only those bits are kept, so the
    // logical 64-bit shifts serve. Even lanes are shifted down into place, odd lanes up.
    template <int n>
    REVERB_TARGET static V mul(const Signal& a, Coef c) {
        const __m256i round = _mm256_set1_epi64x(int64_t{1} << (n - 1));
        const __m256i even = _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epi32(a.v, c), round), n);
        const __m256i odd =
            _mm256_slli_epi64(_mm256_add_epi64(_mm256_mul_epi32(a.odd, c), round), 32 - n);
        return _mm256_blend_epi32(even, odd, 0xAA);
    }

    // mul<n>(far, c) + mul<n>(near, c) for a comb's pair: near's odd lanes are far's cells
    // (pairAt), so their products are made once.
    template <int n>
    REVERB_TARGET static V mulNearFar(const Signal& near, const Signal& far, Coef c) {
        const __m256i round = _mm256_set1_epi64x(int64_t{1} << (n - 1));
        const __m256i nearEven = _mm256_add_epi64(_mm256_mul_epi32(near.v, c), round);
        const __m256i shared = _mm256_add_epi64(_mm256_mul_epi32(far.v, c), round);
        const __m256i farOdd = _mm256_add_epi64(_mm256_mul_epi32(far.odd, c), round);
        const __m256i nearResult = _mm256_blend_epi32(_mm256_srli_epi64(nearEven, n),
                                                      _mm256_slli_epi64(shared, 32 - n), 0xAA);
        const __m256i farResult = _mm256_blend_epi32(_mm256_srli_epi64(shared, n),
                                                     _mm256_slli_epi64(farOdd, 32 - n), 0xAA);
        return add(farResult, nearResult);
    }

    // Frame order: lane i of the result is lane i - 1 of cur, lane 0 the last lane of last.
    REVERB_TARGET static V previousFrames(V cur, V last) {
        const __m256i back = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
        return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(cur, back),
                                  _mm256_permutevar8x32_epi32(last, back), 0x01);
    }

    // Frame order: k[i] = chainAddend(x[i]).
    REVERB_TARGET static void chainAddends(V x, int64_t* k) {
        if constexpr (kChainShift == 32) {
            // x in the upper halves, 2^31 in the lower ones; the unpacks work within 128-bit
            // halves, so frames 2, 3 and 4, 5 change places first.
            const __m256i half = _mm256_set1_epi32(INT32_MIN);
            const __m256i paired = _mm256_permute4x64_epi64(x, 0xD8);
            store(reinterpret_cast<int32_t*>(k), _mm256_unpacklo_epi32(half, paired));
            store(reinterpret_cast<int32_t*>(k + 4), _mm256_unpackhi_epi32(half, paired));
        } else {
            const __m256i half = _mm256_set1_epi64x(int64_t{1} << 30);
            const __m256i low = _mm256_cvtepu32_epi64(_mm256_castsi256_si128(x));
            const __m256i high = _mm256_cvtepu32_epi64(_mm256_extracti128_si256(x, 1));
            store(reinterpret_cast<int32_t*>(k), _mm256_or_si256(_mm256_slli_epi64(low, 31), half));
            store(reinterpret_cast<int32_t*>(k + 4), _mm256_or_si256(_mm256_slli_epi64(high, 31), half));
        }
    }

    // Eight frames of interleaved input: (L + R) x 2^19 in double, rounded to float, then to
    // the nearest integer; s = M23(x, g8) in frame order.
    REVERB_TARGET static V inputVector(const float* in, Coef g8) {
        const __m256 a = _mm256_loadu_ps(in);
        const __m256 b = _mm256_loadu_ps(in + 8);
        const __m256d scale = _mm256_set1_pd(524288.0);
        // hadd pairs within 128-bit halves: frames 0, 2, 1, 3 and 4, 6, 5, 7.
        const __m256d sumsA = _mm256_hadd_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(a)),
                                             _mm256_cvtps_pd(_mm256_extractf128_ps(a, 1)));
        const __m256d sumsB = _mm256_hadd_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(b)),
                                             _mm256_cvtps_pd(_mm256_extractf128_ps(b, 1)));
        const __m128 monoA = _mm256_cvtpd_ps(_mm256_mul_pd(sumsA, scale));
        const __m128 monoB = _mm256_cvtpd_ps(_mm256_mul_pd(sumsB, scale));
        const __m256 mixed = _mm256_insertf128_ps(_mm256_castps128_ps256(monoA), monoB, 1);
        const __m256 ordered = _mm256_permutevar8x32_ps(mixed, _mm256_setr_epi32(0, 2, 1, 3, 4, 6, 5, 7));
        return mul<23>(signalOf(rounding::nearestTiesToEven8(ordered)), g8);
    }

    // Q20 outputs in lane order (lane j = frame 7 - j) to eight interleaved float frames.
    REVERB_TARGET static void outputFrames(V left, V right, float* out) {
        const __m256 scale = _mm256_set1_ps(1.0f / 1048576.0f);
        const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
        const __m256 l = _mm256_permutevar8x32_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(left), scale), reverse);
        const __m256 r = _mm256_permutevar8x32_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(right), scale), reverse);
        const __m256 low = _mm256_unpacklo_ps(l, r);   // frames 0, 1 and 4, 5
        const __m256 high = _mm256_unpackhi_ps(l, r);  // frames 2, 3 and 6, 7
        _mm256_storeu_ps(out, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }
};

#include "engine/blocked_kernel.inc"
#undef REVERB_TARGET
}  // namespace

void processAvx2(ReverbEngine& e, const void* setUp, const float* in, float* out, int frames,
                 int shortestLine) {
    if (shortestLine >= 2 * Avx2Lanes::kLanes && frames >= kTwoRegisterCallFrames.avx2)
        processBlocked<Avx2Lanes, 2>(e, setUp, in, out, frames);
    else
        processBlocked<Avx2Lanes, 1>(e, setUp, in, out, frames);
}

bool prepareAvx2(const ReverbEngine& e, void* at) {
    return prepareBlocked<Avx2Lanes>(e, at);
}

}  // namespace corvane::blocked

#else

namespace corvane::blocked {
void processAvx2(ReverbEngine& e, const void*, const float* in, float* out, int frames, int) {
    reverbProcessReference(e, in, out, frames);
}
bool prepareAvx2(const ReverbEngine&, void*) { return false; }
}  // namespace corvane::blocked

#endif

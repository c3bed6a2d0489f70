// The stage-blocked path with SSE4.1: four frames per register and the signed
// 32 x 32 -> 64 multiply.

#include "engine/blocked_layout.h"
#include "engine/blocked_paths.h"
#include "engine/lanes_scalar.h"

#include <new>
#include <type_traits>

#if defined(__i386__) || defined(__x86_64__)
#include "engine/lanes_sse2.h"

namespace corvane::blocked {
namespace {
// Each lane function carries this attribute, so the file needs no SSE4.1 compiler flag; it must be
// defined before the kernel is included, since the kernel is compiled under the same macro.
#define REVERB_TARGET __attribute__((target("sse4.1")))

// Loads, stores, pairing and float conversions are forwarded to the SSE2 helpers. The multiplies
// are done here: _mm_mul_epi32 is signed, so a coefficient is one plain register, without the sign
// mask and correction that Sse2Lanes::mul needs.
struct Sse41Lanes {
    using V = __m128i;
    using Coef = __m128i;
    using Signal = sse::Signal;
    static constexpr int kLanes = 4;
    static constexpr bool kWeaveRecurrences = true;
    static constexpr bool kShareProducts = true;  // see sharesProducts
    static constexpr bool kNearFarShared = true;  // has mulNearFar
    REVERB_TARGET static Coef coef(int32_t c) { return _mm_set1_epi32(c); }
    REVERB_TARGET static V load(const int32_t* p) { return sse::load(p); }
    REVERB_TARGET static void store(int32_t* p, V v) { sse::store(p, v); }
    REVERB_TARGET static Signal signalAt(const int32_t* p) { return sse::signalAt(p); }
    REVERB_TARGET static Signal signalOf(V v) { return sse::signalOf(v); }
    REVERB_TARGET static void pairAt(const int32_t* nearCells, const int32_t* farCells,
                                     Signal& near, Signal& far) {
        sse::pairAt(nearCells, farCells, near, far);
    }
    REVERB_TARGET static V add(V a, V b) { return _mm_add_epi32(a, b); }
    // Per lane: the low 32 bits of (a * c + 2^(n-1)) >> n; only those bits are kept, so the
    // logical 64-bit shifts serve.
    template <int n>
    REVERB_TARGET static V mul(const Signal& a, Coef c) {
        // Half of the divisor, so halves round up: for n = 23, a = 3 and c = 2^22 the product
        // 12582912 plus 4194304 is 2^24, and the shift gives 2 for 1.5.
        const __m128i round = _mm_set1_epi64x(int64_t{1} << (n - 1));
        __m128i even, odd;
        sse::shiftedHalves<n>(_mm_add_epi64(_mm_mul_epi32(a.v, c), round),
                              _mm_add_epi64(_mm_mul_epi32(a.odd, c), round), even, odd);
        // The mask counts 16-bit words: 0xCC takes words 2, 3, 6 and 7, which are lanes 1 and 3,
        // from odd. This also drops the leftover upper product bits in even's high halves.
        return _mm_blend_epi16(even, odd, 0xCC);
    }
    // mul<n>(far, c) + mul<n>(near, c) for a comb's pair: near's odd lanes are far's cells
    // (sse::pairAt), so their products are made once.
    template <int n>
    REVERB_TARGET static V mulNearFar(const Signal& near, const Signal& far, Coef c) {
        const __m128i round = _mm_set1_epi64x(int64_t{1} << (n - 1));
        // Serves as near's odd lanes and far's even lanes, so three multiplies do the work of
        // four. near.odd is never read, so the operands must come from pairAt.
        const __m128i shared = _mm_add_epi64(_mm_mul_epi32(far.v, c), round);
        __m128i even, odd;
        sse::shiftedHalves<n>(_mm_add_epi64(_mm_mul_epi32(near.v, c), round), shared, even, odd);
        const __m128i nearResult = _mm_blend_epi16(even, odd, 0xCC);
        sse::shiftedHalves<n>(shared, _mm_add_epi64(_mm_mul_epi32(far.odd, c), round), even, odd);
        return add(_mm_blend_epi16(even, odd, 0xCC), nearResult);
    }
    REVERB_TARGET static V inputVector(const float* in, Coef g8) {
        return mul<23>(signalOf(sse::monoSamples(in)), g8);
    }
    REVERB_TARGET static V previousFrames(V cur, V last) { return sse::previousFrames(cur, last); }
    REVERB_TARGET static void chainAddends(V x, int64_t* k) { sse::chainAddends(x, k); }
    REVERB_TARGET static void outputFrames(V left, V right, float* out) {
        sse::outputFrames(left, right, out);
    }
};

#include "engine/blocked_kernel.inc"
#undef REVERB_TARGET
}  // namespace

void processSse41(ReverbEngine& e, const void* setUp, const float* in, float* out, int frames,
                  int shortestLine) {
    // Two registers make blocks of eight frames, so a shortest line of 7 cells keeps even a
    // 1024-frame call on single registers.
    if (shortestLine >= 2 * Sse41Lanes::kLanes && frames >= kTwoRegisterCallFrames.sse41)
        processBlocked<Sse41Lanes, 2>(e, setUp, in, out, frames);
    else
        processBlocked<Sse41Lanes, 1>(e, setUp, in, out, frames);
}

// Uses the same lane type as both branches of processSse41, so one set-up serves either block
// size.
bool prepareSse41(const ReverbEngine& e, void* at) {
    return prepareBlocked<Sse41Lanes>(e, at);
}

}  // namespace corvane::blocked

#else

namespace corvane::blocked {
void processSse41(ReverbEngine& e, const void*, const float* in, float* out, int frames, int) {
    reverbProcessReference(e, in, out, frames);
}
bool prepareSse41(const ReverbEngine&, void*) { return false; }
}  // namespace corvane::blocked

#endif

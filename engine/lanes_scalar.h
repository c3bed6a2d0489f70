#pragma once
// Lane operations on one frame at a time. The vector lane types of the SIMD paths offer the
// same interface over 4 or 8 frames; the kernel (blocked_kernel.inc) is written against it.
//
//   V          frames' values, one per lane
//   Coef       a coefficient prepared for mul
//   Signal     an operand of mul (a vector type keeps its odd lanes ready as well)
//   signalAt   a Signal loaded from ring or scratch memory
//   signalOf   a Signal from a value in a register
//   mul<n>     per lane: mulShift(signal, coefficient, n)
//   pairAt     a comb's two reads: its read end (near) and the cell one on (far)
//   inputVector / outputFrames: the float conversions at the two ends of the network
//   previousFrames  per frame, the value of the frame before (the last lane of `last` first)
//   chainAddends    per frame, the 64-bit addend of an input filter step for x (chain_step.h)
//   kWeaveRecurrences  whether the kernel runs the input filter steps between the ring
//                      stages (see processBlocked): where it measured faster
//   kShareProducts  whether the kernel makes equal products once (see sharesProducts)
//   mulNearFar      mul(far, c) + mul(near, c) of a comb's pair, where kNearFarShared
// inputVector, previousFrames and chainAddends work in frame order (lane i = frame i); the
// ring stages in memory order (lane j = frame lanes - 1 - j).

#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/chain_step.h"
#include "engine/fixed_point.h"

namespace corvane::blocked {

struct ScalarLanes {
    using V = int32_t;
    using Coef = int32_t;
    using Signal = int32_t;
    static constexpr int kLanes = 1;
    static constexpr bool kWeaveRecurrences = false;
    static constexpr bool kShareProducts = false;  // see sharesProducts
    static constexpr bool kNearFarShared = false;  // has mulNearFar
    static Coef coef(int32_t c) { return c; }
    static V load(const int32_t* p) { return *p; }
    static void store(int32_t* p, V v) { *p = v; }
    static Signal signalAt(const int32_t* p) { return *p; }
    static Signal signalOf(V v) { return v; }
    static void pairAt(const int32_t* nearCells, const int32_t* farCells, Signal& near, Signal& far) {
        near = *nearCells;
        far = *farCells;
    }
    static V add(V a, V b) { return fixed::wrapAdd(a, b); }
    template <int n>
    static V mul(Signal a, Coef c) { return fixed::mulShift<n>(a, c); }

    // The input gain stage of step 1: s = M23(x, g8) for one frame.
    static V inputVector(const float* in, Coef g8) {
        return fixed::m23(fixed::monoInputSample(in[0], in[1]), g8);
    }
    static V previousFrames(V, V last) { return last; }
    static void chainAddends(V x, int64_t* k) { *k = chainAddend(x); }
    static void outputFrames(V left, V right, float* out) {
        out[0] = fixed::outputSample(left);
        out[1] = fixed::outputSample(right);
    }
};

}  // namespace corvane::blocked

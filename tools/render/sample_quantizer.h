#pragma once
// Integer samples from the effect's floats, done by the tool rather than by libsndfile: each
// sample is scaled to the output's word length, rounded to the nearest integer (ties to even)
// and clipped at full scale, so the error is at most half a step with no offset. A sample of
// k / 2^(bits-1) comes back as k exactly, so pass-through renders reproduce integer files.
//
// With dither, triangular (TPDF) noise of one step's width either side is added before the
// rounding, which makes the error independent of the signal; it comes from a fixed-seed
// generator, so a render repeats exactly.

#include <cstdint>

#include "tools/common/split_mix64.h"

namespace corvane::render {

class SampleQuantizer {
public:
    // `bits`: 8 to 32.
    SampleQuantizer(int bits, bool dither, uint32_t seed);

    // Writes `count` samples to `out` as left-justified 32-bit integers (libsndfile's int
    // samples, whatever the file's word length). Returns how many lay beyond full scale and
    // were clipped. NaN becomes 0.
    int64_t quantize(const float* samples, int32_t* out, int64_t count);

private:
    // Two uniform values in [0, 1) per call, from one 64-bit step.
    double triangularNoise();

    double scale_;     // 2^(bits-1): full scale in steps
    double widening_;  // 2^(32-bits): one step as a left-justified int
    double low_;
    double high_;
    bool dither_;
    SplitMix64 random_;  // the dither's source
};

}  // namespace corvane::render

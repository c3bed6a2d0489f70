#pragma once
// Shared set-up for the engine tests: the engines and comparisons of tests/support, and the
// generator behind the seeded, replayable comparisons of the engine's paths.

#include <cstdint>

#include "engine/reverb_engine.h"
#include "engine/reverb_paths.h"
#include "tests/support/headphones_engine.h"
#include "tools/common/split_mix64.h"

namespace corvane::test {

// Deterministic generator (tools/common/split_mix64.h) with the ranges the engine tests draw.
class Random : public SplitMix64 {
public:
    using SplitMix64::SplitMix64;

    // Uniform in [lo, hi].
    int range(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // Uniform in [-1, 1).
    float unit() { return static_cast<float>(static_cast<int64_t>(next() >> 40) - (1 << 23)) / (1 << 23); }
};

}  // namespace corvane::test

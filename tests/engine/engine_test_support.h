#pragma once
// Shared set-up for the engine tests: the engines and comparisons of tests/support, and the
// generator behind the seeded, replayable comparisons of the engine's paths.

#include <cstdint>

#include "engine/reverb_engine.h"
#include "engine/reverb_paths.h"
#include "tests/support/headphones_engine.h"

namespace corvane::test {

// Deterministic generator (splitmix64): the same sequence on every platform and library.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int range(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // Uniform in [-1, 1).
    float unit() { return static_cast<float>(static_cast<int64_t>(next() >> 40) - (1 << 23)) / (1 << 23); }

private:
    uint64_t state_;
};

}  // namespace corvane::test

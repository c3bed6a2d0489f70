#pragma once
// The validator's only source of randomness: SplitMix64 from the run's seed, so that every
// case a family makes can be made again from the seed it reports.
#include <cstdint>

namespace corvane::validator {

class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : state(seed) {}

    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 ... bound - 1 (bound > 0).
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
    bool chance(uint32_t inHundred) { return below(100) < inHundred; }

private:
    uint64_t state;
};

}  // namespace corvane::validator

#pragma once
// SplitMix64: the generator behind every seeded, replayable run of random cases (the engine's
// path comparison, the validator's families). The same sequence on every platform and library,
// so a reported seed replays its case anywhere.

#include <cstdint>

namespace corvane {

class SplitMix64 {
public:
    explicit SplitMix64(uint64_t seed) noexcept : state_(seed) {}

    uint64_t next() noexcept {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t state_;
};

}  // namespace corvane

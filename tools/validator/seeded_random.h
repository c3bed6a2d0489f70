#pragma once
// The validator's only source of randomness: SplitMix64 from the run's seed, so that every
// case a family makes can be made again from the seed it reports.
#include <cstdint>

#include "tools/common/split_mix64.h"

namespace corvane::validator {

class SeededRandom : public SplitMix64 {
public:
    using SplitMix64::SplitMix64;

    // 0 ... bound - 1 (bound > 0).
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
    bool chance(uint32_t inHundred) { return below(100) < inHundred; }
};

}  // namespace corvane::validator

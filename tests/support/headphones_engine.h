#pragma once
// Engines as the headphones effect sets them up, and bit-exact comparisons of engines and
// of float runs. Engines live on the heap: the record is a megabyte, more than a test
// thread's stack should carry.

#include <cstring>
#include <memory>
#include <vector>

#include "effects/headphones_effect.h"
#include "engine/reverb_engine.h"

namespace corvane::test {

// An engine prepared for `rate` with the headphones effect's input gain and scales.
inline std::unique_ptr<ReverbEngine> headphonesEngine(int rate) {
    auto e = std::make_unique<ReverbEngine>();
    reverbInit(*e, rate);
    e->inputGain = HeadphonesEffect::kEngineInputGain;
    e->lineScale = HeadphonesEffect::kEngineLineScale;
    e->tapScale = HeadphonesEffect::kEngineTapScale;
    reverbLayout(*e);
    return e;
}

inline std::unique_ptr<ReverbEngine> copyOf(const ReverbEngine& e) {
    return std::make_unique<ReverbEngine>(e);
}

// Every byte of the two records, delay memory included.
inline bool sameState(const ReverbEngine& a, const ReverbEngine& b) {
    return std::memcmp(&a, &b, sizeof(ReverbEngine)) == 0;
}

// Bit-for-bit equality of two float runs (NaN payloads and signed zeros included).
inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

}  // namespace corvane::test

/*
 * Builds the input and the effect the benchmarks share, with a fixed seed so that runs are
 * comparable.
 */
#include "bench/bench_setup.h"

#include "tests/support/lcg.h"

namespace corvane::bench {

std::vector<float> stereoNoise(int32_t frames) {
    std::vector<float> samples(2 * static_cast<size_t>(frames));
    test::Lcg random(0x2545F491u);
    for (float& s : samples) {
        // The shift leaves a whole number that 2^23 scales: 4194304 becomes 0.5, then -0.5 after
        // the subtraction.
        s = static_cast<float>(random.next() >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
    return samples;
}

Owned<HeadphonesEffect> stereoEffect(int rate, int32_t maxBlock) {
    Owned<HeadphonesEffect> effect{HeadphonesEffect::create()};
    if (effect == nullptr) return nullptr;
    effect->setSampleRate(static_cast<float>(rate));
    effect->setChannelCount(0, 2);
    effect->setChannelCount(1, 2);
    effect->reset();
    effect->setMaxBlockSize(maxBlock);
    return effect;
}

}  // namespace corvane::bench

#include "bench/bench_setup.h"

#include <new>

namespace corvane::bench {

std::vector<float> stereoNoise(int32_t frames) {
    std::vector<float> samples(2 * static_cast<size_t>(frames));
    uint32_t x = 0x2545F491u;
    for (float& s : samples) {
        x = x * 1664525u + 1013904223u;
        s = static_cast<float>(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
    return samples;
}

std::unique_ptr<ReverbEngine> headphonesEngine(int rate) {
    auto engine = std::make_unique<ReverbEngine>();
    reverbInit(*engine, rate);
    engine->inputGain = 0x800000;
    engine->lineScale = 0x400000;
    engine->tapScale = 0x400000;
    reverbLayout(*engine);
    return engine;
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

// The whole headphones effect as a host drives it: processEvents over interleaved stereo
// blocks, default settings, no records. Reported per stereo frame ("per_frame"), next
// to the engine alone over the same blocks, so the cost of the blend shows as the gap.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <new>
#include <vector>

#include "effects/headphones_effect.h"
#include "engine/reverb_engine.h"

namespace {

using corvane::HeadphonesEffect;

std::vector<float> benchNoise(int32_t frames) {
    std::vector<float> s(2 * static_cast<size_t>(frames));
    uint32_t x = 0x12345u;
    for (float& v : s) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<float>(x >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
    return s;
}

void setFramesCounter(benchmark::State& state, int64_t framesPerIteration) {
    state.SetItemsProcessed(state.iterations() * framesPerIteration);
    // Seconds per stereo frame, printed with its SI prefix (e.g. "13.7n").
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(framesPerIteration),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_HeadphonesEffectProcessEvents(benchmark::State& state) {
    const float rate = static_cast<float>(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    HeadphonesEffect* effect = new (std::nothrow) HeadphonesEffect();
    if (effect == nullptr) {
        state.SkipWithError("out of memory");
        return;
    }
    effect->setSampleRate(rate);
    effect->setChannelCount(0, 2);
    effect->setChannelCount(1, 2);
    effect->reset();
    effect->setMaxBlockSize(block);

    std::vector<float> in = benchNoise(block);
    std::vector<float> out(in.size());
    float* inPtrs[2] = {in.data(), in.data() + 1};
    float* outPtrs[2] = {out.data(), out.data() + 1};
    int64_t position = 0;
    for (auto _ : state) {
        effect->processEvents(position, inPtrs, 2, outPtrs, 2, nullptr, block);
        position += block;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setFramesCounter(state, block);
    effect->destroy(1);
}

void BM_HeadphonesEngineOnly(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    auto* engine = new (std::nothrow) corvane::ReverbEngine();
    if (engine == nullptr) {
        state.SkipWithError("out of memory");
        return;
    }
    corvane::reverbInit(*engine, rate);
    engine->inputGain = 0x800000;
    engine->lineScale = 0x400000;
    engine->tapScale = 0x400000;
    corvane::reverbLayout(*engine);

    const std::vector<float> in = benchNoise(block);
    std::vector<float> out(in.size());
    for (auto _ : state) {
        corvane::reverbProcess(*engine, in.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setFramesCounter(state, block);
    delete engine;
}

BENCHMARK(BM_HeadphonesEffectProcessEvents)
    ->ArgNames({"rate", "block"})
    ->ArgsProduct({{44100, 48000}, {64, 512, 4096}});
BENCHMARK(BM_HeadphonesEngineOnly)
    ->ArgNames({"rate", "block"})
    ->ArgsProduct({{44100, 48000}, {64, 512, 4096}});

}  // namespace

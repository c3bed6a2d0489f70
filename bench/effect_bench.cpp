// The whole headphones effect as a host drives it: processEvents over interleaved stereo
// blocks of 64, 512 and 4096 frames, default settings, no records. Next to it the engine
// alone over the same blocks, so the cost of the effect around the engine (the mono mix, the
// blend, gain and the chunking) shows as the gap.

#include <cstdint>
#include <vector>

#include "bench/bench_setup.h"
#include "bench/benchmarks.h"
#include "bench/frame_figures.h"

namespace corvane::bench {

void BM_HeadphonesEffectProcessEvents(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    Owned<HeadphonesEffect> effect = stereoEffect(rate, block);
    if (effect == nullptr) {
        state.SkipWithError("out of memory");
        return;
    }
    std::vector<float> in = stereoNoise(block);
    std::vector<float> out(in.size());
    float* inPtrs[2] = {in.data(), in.data() + 1};
    float* outPtrs[2] = {out.data(), out.data() + 1};
    int64_t position = 0;
    const double ns = timedLoop(state, [&] {
        effect->processEvents(position, inPtrs, 2, outPtrs, 2, nullptr, block);
        position += block;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    reportPerFrame(state, ns, block, rate);
}

void BM_HeadphonesEngineOnly(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int32_t block = static_cast<int32_t>(state.range(1));
    auto engine = headphonesEngine(rate);
    const std::vector<float> in = stereoNoise(block);
    std::vector<float> out(in.size());
    const double ns = timedLoop(state, [&] {
        reverbProcess(*engine, in.data(), out.data(), block);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    reportPerFrame(state, ns, block, rate);
}

}  // namespace corvane::bench

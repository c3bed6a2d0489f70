// The whole headphones effect as a host drives it: processEvents over interleaved stereo
// blocks of 64 to 4096 frames, default settings, no records. Next to it the engine alone over
// the same blocks, so the cost of the effect around the engine (the mono mix, the blend, gain
// and the call) shows as the gap.

#include <cstdint>
#include <vector>

#include "bench/bench_setup.h"
#include "bench/benchmarks.h"
#include "bench/frame_figures.h"
#include "bench/player_paths.h"

namespace corvane::bench {

namespace {

class EngineOnlyRun final : public PathRun {
public:
    EngineOnlyRun(int rate, int32_t maxFrames)
        : engine(headphonesEngine(rate)), in(stereoNoise(maxFrames)), out(in.size()) {}
    void runBlock(int32_t frames) override {
        reverbProcess(*engine, in.data(), out.data(), frames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }

private:
    std::unique_ptr<ReverbEngine> engine;
    const std::vector<float> in;
    std::vector<float> out;
};

class EffectFloatRun final : public PathRun {
public:
    EffectFloatRun(Owned<HeadphonesEffect> e, int32_t maxFrames)
        : effect(std::move(e)), in(stereoNoise(maxFrames)), out(in.size()) {}
    void runBlock(int32_t frames) override {
        float* inPtrs[2] = {in.data(), in.data() + 1};
        float* outPtrs[2] = {out.data(), out.data() + 1};
        effect->processEvents(position, inPtrs, 2, outPtrs, 2, nullptr, frames);
        position += frames;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }

private:
    Owned<HeadphonesEffect> effect;
    std::vector<float> in;
    std::vector<float> out;
    int64_t position = 0;
};

// A benchmark of one path at the rate and block of its arguments.
void runPath(benchmark::State& state, PlayerPath path, int rate, int32_t frames) {
    PathSetUp setUp = setUpPath(path, rate, frames);
    if (!setUp.run) {
        state.SkipWithError(setUp.whyNot.c_str());
        return;
    }
    PathRun& run = *setUp.run;
    const double ns = timedLoop(state, [&] { run.runBlock(frames); });
    reportPerFrame(state, ns, frames, rate);
}

}  // namespace

PathSetUp setUpEngineOnly(int rate, int32_t maxFrames) {
    return {std::make_unique<EngineOnlyRun>(rate, maxFrames), {}};
}

PathSetUp setUpEffectFloat(int rate, int32_t maxFrames) {
    Owned<HeadphonesEffect> effect = stereoEffect(rate, maxFrames);
    if (effect == nullptr) return {nullptr, "out of memory"};
    return {std::make_unique<EffectFloatRun>(std::move(effect), maxFrames), {}};
}

void BM_HeadphonesEffectProcessEvents(benchmark::State& state) {
    runPath(state, PlayerPath::EffectFloat, static_cast<int>(state.range(0)),
            static_cast<int32_t>(state.range(1)));
}

void BM_HeadphonesEngineOnly(benchmark::State& state) {
    runPath(state, PlayerPath::EngineOnly, static_cast<int>(state.range(0)),
            static_cast<int32_t>(state.range(1)));
}

void BM_Pcm16ThroughEffect(benchmark::State& state) {
    runPath(state, PlayerPath::Pcm16ThroughEffect, static_cast<int>(state.range(0)),
            static_cast<int32_t>(state.range(1) / kPcm16FrameBytes));
}

void BM_JetAudioProcess(benchmark::State& state) {
    runPath(state, PlayerPath::JetAudioProcess, static_cast<int>(state.range(0)),
            static_cast<int32_t>(state.range(1) / kPcm16FrameBytes));
}

}  // namespace corvane::bench

// The reverb engine alone, per implementation: ns per stereo frame ("ns_per_frame") and the
// speed relative to the per-frame reference at the same rate ("x_reference", higher is
// faster). Headphones settings, noise input, 512 frames per call.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/reverb_engine.h"

namespace {

using corvane::ReverbEngine;
using corvane::ReverbPath;

constexpr int kFramesPerCall = 512;

std::vector<float> noise(int frames) {
    std::vector<float> v(2 * static_cast<size_t>(frames));
    uint32_t x = 0x2545F491u;
    for (float& s : v) {
        x = x * 1664525u + 1013904223u;
        s = static_cast<float>(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
    return v;
}

std::unique_ptr<ReverbEngine> headphonesEngine(int rate) {
    auto e = std::make_unique<ReverbEngine>();
    corvane::reverbInit(*e, rate);
    e->inputGain = 0x800000;
    e->lineScale = 0x400000;
    e->tapScale = 0x400000;
    corvane::reverbLayout(*e);
    return e;
}

// Wall-clock ns per frame of running `path` for `iterations` calls.
double nsPerFrame(ReverbPath path, ReverbEngine& e, const std::vector<float>& in,
                  std::vector<float>& out, int64_t iterations, benchmark::State* state) {
    const auto start = std::chrono::steady_clock::now();
    if (state != nullptr) {
        for (auto _ : *state) {
            corvane::reverbProcessWith(path, e, in.data(), out.data(), kFramesPerCall);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    } else {
        for (int64_t i = 0; i < iterations; ++i) {
            corvane::reverbProcessWith(path, e, in.data(), out.data(), kFramesPerCall);
            benchmark::DoNotOptimize(out.data());
        }
    }
    const double ns = std::chrono::duration<double, std::nano>(
        std::chrono::steady_clock::now() - start).count();
    return ns / (static_cast<double>(iterations) * kFramesPerCall);
}

// The reference's figure per rate: from its own benchmark when that ran first, otherwise
// measured here once.
std::map<int, double>& referenceFigures() {
    static std::map<int, double> figures;
    return figures;
}

double referenceNsPerFrame(int rate) {
    auto& figures = referenceFigures();
    auto found = figures.find(rate);
    if (found != figures.end()) return found->second;
    auto e = headphonesEngine(rate);
    const auto in = noise(kFramesPerCall);
    std::vector<float> out(in.size());
    nsPerFrame(ReverbPath::Reference, *e, in, out, 200, nullptr);  // warm-up
    return figures[rate] = nsPerFrame(ReverbPath::Reference, *e, in, out, 2000, nullptr);
}

void BM_Engine(benchmark::State& state, ReverbPath path) {
    if (!corvane::reverbPathAvailable(path)) {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    const int rate = static_cast<int>(state.range(0));
    auto e = headphonesEngine(rate);
    const auto in = noise(kFramesPerCall);
    std::vector<float> out(in.size());

    const double own = nsPerFrame(path, *e, in, out, state.max_iterations, &state);
    const int64_t frames = state.iterations() * kFramesPerCall;
    state.SetItemsProcessed(frames);
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(kFramesPerCall) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (path == ReverbPath::Reference) referenceFigures()[rate] = own;
    state.counters["x_reference"] = referenceNsPerFrame(rate) / own;
}

#define ENGINE_BENCHMARK(name)                                                   \
    BENCHMARK_CAPTURE(BM_Engine, name, ReverbPath::name)                         \
        ->ArgName("rate")                                                        \
        ->Arg(44100)                                                             \
        ->Arg(48000)                                                             \
        ->Arg(96000)

ENGINE_BENCHMARK(Reference);
ENGINE_BENCHMARK(Scalar);
ENGINE_BENCHMARK(Sse2);
ENGINE_BENCHMARK(Sse41);
ENGINE_BENCHMARK(Avx2);

}  // namespace

/*
 * Turns a loop's total time into per-frame figures and sets them against the reference engine's at
 * the same rate. The reference figures sit in one map shared by the whole program, filled by the
 * reference benchmark or, failing that, by a measurement on first demand.
 */
#include "bench/frame_figures.h"

#include <map>
#include <vector>

#include "bench/bench_setup.h"

namespace corvane::bench {

namespace {

std::map<int, double>& referenceFigures() {
    static std::map<int, double> figures;
    return figures;
}

double measureReference(int rate) {
    constexpr int kFramesPerCall = 512;
    auto engine = headphonesEngine(rate);
    const std::vector<float> in = stereoNoise(kFramesPerCall);
    std::vector<float> out(in.size());
    const auto run = [&](int calls) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) {
            reverbProcessReference(*engine, in.data(), out.data(), kFramesPerCall);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() -
                                                        start)
                   .count() /
               (static_cast<double>(calls) * kFramesPerCall);
    };
    // Warm-up on the same engine and buffers; its figure is dropped.
    run(200);
    return run(2000);
}

}  // namespace

void recordReferenceNsPerFrame(int rate, double nsPerFrame) {
    // Overwrites on purpose: calibration runs the benchmark repeatedly, and the last run is the
    // one that counts.
    referenceFigures()[rate] = nsPerFrame;
}

double referenceNsPerFrame(int rate) {
    auto& figures = referenceFigures();
    const auto found = figures.find(rate);
    if (found != figures.end()) return found->second;
    return figures[rate] = measureReference(rate);
}

void reportPerFrame(benchmark::State& state, double loopNs, int64_t framesPerIteration,
                    int rate) {
    // Call this after the loop, since iterations() is 0 until then.
    const int64_t frames = state.iterations() * framesPerIteration;
    state.SetItemsProcessed(frames);
    const double own = loopNs / static_cast<double>(frames);
    state.counters["ns_per_frame"] = own;
    // With the reference at 100 ns and this loop at 25 ns, the ratio is 4.
    state.counters["x_reference"] = referenceNsPerFrame(rate) / own;
}

}  // namespace corvane::bench

// The reverb engine alone, per implementation: headphones settings, noise input, 512
// frames per call. The reference's figure at each rate is what every x_reference of the
// program divides by.

#include <vector>

#include "bench/bench_setup.h"
#include "bench/benchmarks.h"
#include "bench/frame_figures.h"

namespace corvane::bench {

namespace {
constexpr int kFramesPerCall = 512;
}  // namespace

void BM_Engine(benchmark::State& state, ReverbPath path) {
    if (!reverbPathAvailable(path)) {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    const int rate = static_cast<int>(state.range(0));
    auto engine = headphonesEngine(rate);
    const std::vector<float> in = stereoNoise(kFramesPerCall);
    std::vector<float> out(in.size());

    const double ns = timedLoop(state, [&] {
        reverbProcessWith(path, *engine, in.data(), out.data(), kFramesPerCall);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    if (path == ReverbPath::Reference) {
        recordReferenceNsPerFrame(
            rate, ns / (static_cast<double>(state.iterations()) * kFramesPerCall));
    }
    reportPerFrame(state, ns, kFramesPerCall, rate);
}

}  // namespace corvane::bench

#pragma once
// The figures every benchmark here reports, per stereo frame:
//   ns_per_frame  wall-clock nanoseconds per frame over the timed loop (a plain number);
//   x_reference   the per-frame reference engine's ns per frame at the same rate divided by
//                 this one's: how many times faster than the reference (higher is faster).
// Google Benchmark's own time columns stay as they are; items_per_second counts frames.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace corvane::bench {

// Runs the benchmark's loop, `body` once per iteration; the loop's wall-clock nanoseconds.
template <class Body>
double timedLoop(benchmark::State& state, Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

// Sets items_per_second, ns_per_frame and x_reference for a loop of `loopNs` that ran
// `framesPerIteration` frames per iteration at `rate`.
void reportPerFrame(benchmark::State& state, double loopNs, int64_t framesPerIteration,
                    int rate);

// The reference benchmark's figure at `rate`, which the ratios of later rows divide by.
void recordReferenceNsPerFrame(int rate, double nsPerFrame);

// The recorded reference figure at `rate`, or, when the reference benchmark has not run at
// that rate (filtered out), one measured here once: 512-frame calls after a warm-up.
double referenceNsPerFrame(int rate);

}  // namespace corvane::bench

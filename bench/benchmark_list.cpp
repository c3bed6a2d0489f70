// Every benchmark of corvane_bench, in table order (see benchmarks.h).

#include "bench/benchmarks.h"

namespace {

using namespace corvane::bench;
using corvane::ReverbPath;

// Uses `name` both as the row's label and as the enumerator, so Avx2 at the first rate is listed
// as BM_Engine/Avx2/rate:44100.
#define ENGINE_BENCHMARK(name)                                                   \
    BENCHMARK_CAPTURE(BM_Engine, name, ReverbPath::name)                         \
        ->ArgName("rate")                                                        \
        ->Arg(44100)                                                             \
        ->Arg(48000)                                                             \
        ->Arg(96000)

// Has to stay first: its runs record the figure for each rate, and a row that finds none recorded
// triggers a separate measurement instead.
ENGINE_BENCHMARK(Reference);
ENGINE_BENCHMARK(Scalar);
ENGINE_BENCHMARK(Sse2);
ENGINE_BENCHMARK(Sse41);
ENGINE_BENCHMARK(Avx2);

// Nine rows, the rate varying fastest: 44100, 48000 and 96000 at block 64, then again at 512 and
// 4096.
BENCHMARK(BM_HeadphonesEffectProcessEvents)
    ->ArgNames({"rate", "block"})
    ->ArgsProduct({{44100, 48000, 96000}, {64, 512, 4096}});
BENCHMARK(BM_HeadphonesEngineOnly)
    ->ArgNames({"rate", "block"})
    ->ArgsProduct({{44100, 48000, 96000}, {64, 512, 4096}});

BENCHMARK(BM_JetAudioProcess)
    ->ArgNames({"rate", "bytes"})
    ->ArgsProduct({{44100, 48000, 96000}, {kJetAudioBlockBytes}});
BENCHMARK(BM_Pcm16ThroughEffect)
    ->ArgNames({"rate", "bytes"})
    ->ArgsProduct({{44100, 48000, 96000}, {kJetAudioBlockBytes}});

}  // namespace

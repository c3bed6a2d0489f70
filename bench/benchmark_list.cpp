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

// Blocks: 64 frames (a low-latency host), 1024 (what 64 is held against), the 1152 of a
// player's 4608-byte 16-bit block (the engine alone, for the 16-bit paths to be held
// against), 512 and 4096.
BENCHMARK(BM_HeadphonesEffectProcessEvents)
    ->ArgNames({"rate", "block"})
    ->ArgsProduct({{44100, 48000, 96000}, {64, 512, 1024, 4096}});
BENCHMARK(BM_HeadphonesEngineOnly)
    ->ArgNames({"rate", "block"})
    ->ArgsProduct({{44100, 48000, 96000}, {64, 512, 1024, kJetAudioBlockBytes / 4, 4096}});

// 16-bit stereo: 256 bytes are 64 frames, 4096 bytes 1024, 4608 bytes 1152.
BENCHMARK(BM_JetAudioProcess)
    ->ArgNames({"rate", "bytes"})
    ->ArgsProduct({{44100, 48000, 96000}, {256, 4096, kJetAudioBlockBytes}});
BENCHMARK(BM_Pcm16ThroughEffect)
    ->ArgNames({"rate", "bytes"})
    ->ArgsProduct({{44100, 48000, 96000}, {256, 4096, kJetAudioBlockBytes}});

// Last: the ratios of the paths above, measured interleaved (see ratio_bench.cpp).
BENCHMARK(BM_PlayerPathRatios);

}  // namespace

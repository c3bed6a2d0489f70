#pragma once
// The benchmark functions of corvane_bench. benchmark_list.cpp registers them all, in the
// order the table shows them: the engine's reference first, whose figures every ratio
// divides by. One file registers them because the order in which separate files register
// theirs depends on the linker and the platform.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/reverb_engine.h"
#include "engine/reverb_paths.h"

namespace corvane::bench {

// engine_bench.cpp: the engine through one implementation, 512 frames per call.
// Argument: rate.
void BM_Engine(benchmark::State& state, ReverbPath path);

// effect_bench.cpp: the headphones effect through processEvents, and the engine alone over
// the same blocks. Arguments: rate, block.
void BM_HeadphonesEffectProcessEvents(benchmark::State& state);
void BM_HeadphonesEngineOnly(benchmark::State& state);

// jetaudio_bench.cpp: jetAudio's process slot, and the same steps without the plug-in
// object. Arguments: rate, bytes (kJetAudioBlockBytes).
inline constexpr int32_t kJetAudioBlockBytes = 4608;
void BM_JetAudioProcess(benchmark::State& state);
void BM_Pcm16ThroughEffect(benchmark::State& state);

}  // namespace corvane::bench

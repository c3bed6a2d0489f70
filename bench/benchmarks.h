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
// the same blocks. Arguments: rate, block. The 16-bit paths' benchmarks are there too; their
// steps are in jetaudio_bench.cpp.
void BM_HeadphonesEffectProcessEvents(benchmark::State& state);
void BM_HeadphonesEngineOnly(benchmark::State& state);

// jetAudio's process slot, and the same steps without the plug-in object. Arguments: rate,
// bytes of 16-bit stereo per block (kJetAudioBlockBytes is a player's usual block).
inline constexpr int32_t kJetAudioBlockBytes = 4608;
inline constexpr int32_t kPcm16FrameBytes = 4;  // 16-bit stereo
void BM_JetAudioProcess(benchmark::State& state);
void BM_Pcm16ThroughEffect(benchmark::State& state);

// ratio_bench.cpp: every player path against the engine alone, and at 64-frame blocks against
// 1024, measured interleaved; prints the ratios with their goals. No arguments.
void BM_PlayerPathRatios(benchmark::State& state);

}  // namespace corvane::bench

#pragma once
// The paths audio takes from a host to the engine and back, each set up once at a rate and
// then run block after block, so that a benchmark of one path and the interleaved ratio
// measurement (ratio_bench.cpp) run the very same steps.
//  - EngineOnly: reverbProcess over interleaved float frames, the headphones settings.
//  - EffectFloat: the headphones effect through processEvents, interleaved floats (VESK).
//  - Pcm16ThroughEffect: 16-bit to float, processEvents, float to 16-bit (VESK 16-bit).
//  - JetAudioProcess: the jetAudio plug-in object's process slot on 16-bit samples in place.
//    Windows build only, and only under Wine: creating the object loads and destroying it
//    saves the plug-in's preset in HKEY_CURRENT_USER, which the run sets aside in the build's
//    private prefix, and it registers with a tray manager started for the run.
// The 16-bit paths overwrite their input; see InPlaceBlocks in jetaudio_bench.cpp.

#include <cstdint>
#include <memory>
#include <string>

namespace corvane::bench {

enum class PlayerPath { EngineOnly, EffectFloat, Pcm16ThroughEffect, JetAudioProcess };

const char* nameOf(PlayerPath path);

class PathRun {
public:
    virtual ~PathRun() = default;
    // Processes the next block of `frames` stereo frames, at most the set-up's largest.
    virtual void runBlock(int32_t frames) = 0;
    // Puts fresh samples where a path that overwrites its input reads its next blocks; called
    // outside any timing.
    virtual void freshInput() {}
};

struct PathSetUp {
    std::unique_ptr<PathRun> run;
    std::string whyNot;  // when run is null
};

// `path` at `rate` for blocks of up to `maxFrames` frames, its first block already run
// (outside any timing, so that buffers are allocated and the format taken).
PathSetUp setUpPath(PlayerPath path, int rate, int32_t maxFrames);

// In effect_bench.cpp and jetaudio_bench.cpp.
PathSetUp setUpEngineOnly(int rate, int32_t maxFrames);
PathSetUp setUpEffectFloat(int rate, int32_t maxFrames);
PathSetUp setUpPcm16ThroughEffect(int rate, int32_t maxFrames);
PathSetUp setUpJetAudioProcess(int rate, int32_t maxFrames);

}  // namespace corvane::bench

/*
 * Turns a path value into its printed name or into a runnable set-up, handing construction to one
 * function per path and running the first block itself.
 */
#include "bench/player_paths.h"

namespace corvane::bench {

const char* nameOf(PlayerPath path) {
    switch (path) {
    case PlayerPath::EngineOnly: return "EngineOnly";
    case PlayerPath::EffectFloat: return "HeadphonesEffectProcessEvents";
    case PlayerPath::Pcm16ThroughEffect: return "Pcm16ThroughEffect";
    case PlayerPath::JetAudioProcess: return "JetAudioProcess";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

PathSetUp setUpPath(PlayerPath path, int rate, int32_t maxFrames) {
    PathSetUp setUp;
    switch (path) {
    case PlayerPath::EngineOnly: setUp = setUpEngineOnly(rate, maxFrames); break;
    case PlayerPath::EffectFloat: setUp = setUpEffectFloat(rate, maxFrames); break;
    case PlayerPath::Pcm16ThroughEffect: setUp = setUpPcm16ThroughEffect(rate, maxFrames); break;
    case PlayerPath::JetAudioProcess: setUp = setUpJetAudioProcess(rate, maxFrames); break;
    }
    // A failed set-up has no run, so it skips this block and goes back with its whyNot text
    // intact.
    if (setUp.run) setUp.run->runBlock(maxFrames);
    return setUp;
}

}  // namespace corvane::bench

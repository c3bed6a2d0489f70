#pragma once
// The built-in demo's dry material: a few seconds of sounds that show a room well. Clicks
// (the room's impulse response), plucked strings (a tail under pitched notes) and speech-like
// noise bursts (syllables that the room smears), then a short silence for the tail to ring.

#include <cstdint>
#include <vector>

namespace corvane::render {

inline constexpr int kDemoSampleRate = 44100;
inline constexpr int kDemoChannels = 2;
inline constexpr double kDemoSeconds = 6.0;

// Interleaved stereo frames at `sampleRate`, kDemoSeconds long, peak at -6 dBFS so that the
// reverberation has headroom. The same for every run.
std::vector<float> synthesizeDemo(int sampleRate);

}  // namespace corvane::render

#pragma once
// The programme every plug-in of the peer benchmark runs: the same stereo minute for all,
// half noise (a steady, dense input) and half music (notes with attacks, decays and rests,
// the input a reverb is made for), made here from a fixed seed so that every run and every
// machine plays the same samples.

#include <cstdint>
#include <vector>

namespace corvane::bench::peers {

struct StereoSignal {
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> mono;  // (left + right) / 2, for plug-ins with one input
    int64_t frames() const { return static_cast<int64_t>(left.size()); }
};

// `seconds` at `rate`: the first half pink-tinted noise at about -12 dBFS, the second half
// a sequence of overlapping plucked notes panned across the stereo field.
StereoSignal noiseAndMusic(int rate, int seconds);

}  // namespace corvane::bench::peers

#include "bench/lv2_peers/test_signal.h"

#include <algorithm>
#include <cmath>

#include "tests/support/lcg.h"

namespace corvane::bench::peers {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Uniform in [-1, 1).
float uniform(test::Lcg& random) {
    return static_cast<float>(random.next() >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

// White noise through a one-pole low-pass (-6 dB per octave above 1 kHz or so).
void fillNoise(StereoSignal& s, int64_t from, int64_t to, test::Lcg& random) {
    float lowL = 0.0f, lowR = 0.0f;
    for (int64_t i = from; i < to; ++i) {
        lowL += 0.12f * (uniform(random) - lowL);
        lowR += 0.12f * (uniform(random) - lowR);
        s.left[i] = 1.2f * lowL;
        s.right[i] = 1.2f * lowR;
    }
}

// Notes of a minor pentatonic over two octaves, each a few decaying harmonics, one every
// 125 to 500 ms, some left, some right, with a rest now and then.
void fillMusic(StereoSignal& s, int rate, int64_t from, int64_t to, test::Lcg& random) {
    static constexpr double kScale[] = {220.0, 261.63, 293.66, 329.63, 392.0,
                                        440.0, 523.25, 587.33, 659.25, 783.99};
    int64_t start = from;
    while (start < to) {
        const uint32_t pick = random.next();
        const int64_t gap = rate / 8 * (1 + static_cast<int64_t>((pick >> 8) % 4));
        if ((pick >> 20) % 7 == 0) {  // a rest
            start += gap;
            continue;
        }
        const double frequency = kScale[(pick >> 12) % 10];
        const float pan = static_cast<float>((pick >> 24) % 256) / 255.0f;
        const int64_t length = std::min<int64_t>(to - start, 2 * rate);
        for (int64_t i = 0; i < length; ++i) {
            const double t = static_cast<double>(i) / rate;
            // A 2 ms attack, then about 0.4 s to -20 dB.
            const double envelope = std::exp(-6.0 * t) * std::min(1.0, t / 0.002);
            double v = 0.0;
            for (int h = 1; h <= 4; ++h) v += std::sin(2.0 * kPi * frequency * h * t) / (h * h);
            const auto sample = static_cast<float>(0.2 * envelope * v);
            s.left[start + i] += sample * (1.0f - pan);
            s.right[start + i] += sample * pan;
        }
        start += gap;
    }
}

}  // namespace

StereoSignal noiseAndMusic(int rate, int seconds) {
    const int64_t frames = static_cast<int64_t>(rate) * seconds;
    StereoSignal s;
    s.left.assign(static_cast<size_t>(frames), 0.0f);
    s.right.assign(static_cast<size_t>(frames), 0.0f);
    test::Lcg random(0x5EED1234u);
    fillNoise(s, 0, frames / 2, random);
    fillMusic(s, rate, frames / 2, frames, random);
    s.mono.resize(s.left.size());
    for (size_t i = 0; i < s.mono.size(); ++i) s.mono[i] = 0.5f * (s.left[i] + s.right[i]);
    return s;
}

}  // namespace corvane::bench::peers

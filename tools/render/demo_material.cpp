#include "tools/render/demo_material.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::render {
namespace {

constexpr float kPeak = 0.5f;  // -6 dBFS

// A fixed-seed generator, so the demo is the same on every run and machine.
class Noise {
public:
    // Uniform in [-1, 1).
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
    // Uniform in [low, high).
    double between(double low, double high) { return low + (high - low) * 0.5 * (next() + 1.0); }

private:
    uint32_t state_ = 0x2545F491u;
};

// Band-pass with 0 dB at its centre: shapes noise into a vowel-like formant.
class BandPass {
public:
    BandPass(double centreHz, double q, int sampleRate) {
        const double w = 2.0 * std::numbers::pi * centreHz / sampleRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0_ = alpha / a0;
        a1_ = -2.0 * std::cos(w) / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    double process(double x) {
        const double y = b0_ * (x - x2_) - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class StereoBuffer {
public:
    StereoBuffer(int sampleRate, double seconds)
        : rate_(sampleRate), frames_(static_cast<int64_t>(sampleRate * seconds)),
          samples_(static_cast<size_t>(frames_ * 2), 0.0f) {}

    int rate() const { return rate_; }
    int64_t frameAt(double seconds) const { return static_cast<int64_t>(seconds * rate_); }

    // Adds a sample at frame `frame`, panned by `pan` (-1 left, 0 centre, +1 right) with
    // constant power.
    void add(int64_t frame, double value, double pan) {
        if (frame < 0 || frame >= frames_) return;
        const double angle = (pan + 1.0) * std::numbers::pi / 4.0;
        samples_[static_cast<size_t>(2 * frame)] += static_cast<float>(value * std::cos(angle));
        samples_[static_cast<size_t>(2 * frame + 1)] += static_cast<float>(value * std::sin(angle));
    }

    std::vector<float> normalized() && {
        float peak = 0.0f;
        for (const float x : samples_) peak = std::max(peak, std::fabs(x));
        if (peak > 0.0f)
            for (float& x : samples_) x *= kPeak / peak;
        return std::move(samples_);
    }

private:
    int rate_;
    int64_t frames_;
    std::vector<float> samples_;
};

// Short clicks: a sharp pulse with a little ringing, from alternating directions.
void addClicks(StereoBuffer& buffer) {
    constexpr double kTimes[] = {0.10, 0.40, 0.70, 1.00, 1.08};
    constexpr double kPans[] = {-0.8, 0.8, 0.0, -0.3, 0.3};
    constexpr double kShape[] = {1.0, -0.7, 0.35, -0.15};
    for (size_t i = 0; i < std::size(kTimes); ++i) {
        const int64_t start = buffer.frameAt(kTimes[i]);
        for (size_t k = 0; k < std::size(kShape); ++k)
            buffer.add(start + static_cast<int64_t>(k), kShape[k], kPans[i]);
    }
}

// Karplus-Strong plucked strings: a noise burst circulating in a delay line of one period,
// averaged on every pass, which damps the high partials first, like a real string.
void addPlucks(StereoBuffer& buffer, Noise& noise) {
    struct Note {
        double start, frequency, pan;
    };
    constexpr Note kNotes[] = {{1.40, 220.0, -0.4}, {1.90, 329.63, 0.4}, {2.40, 440.0, 0.0},
                               {2.65, 277.18, -0.2}};
    constexpr double kRingSeconds = 1.6;
    constexpr double kDamping = 0.996;
    for (const Note& note : kNotes) {
        const size_t period =
            std::max<size_t>(2, static_cast<size_t>(buffer.rate() / note.frequency + 0.5));
        std::vector<double> line(period);
        for (double& x : line) x = noise.next();
        const int64_t start = buffer.frameAt(note.start);
        const int64_t length = buffer.frameAt(kRingSeconds);
        size_t at = 0;
        for (int64_t n = 0; n < length; ++n) {
            const size_t following = at + 1 == period ? 0 : at + 1;
            const double out = line[at];
            line[at] = kDamping * 0.5 * (line[at] + line[following]);
            at = following;
            buffer.add(start + n, 0.6 * out, note.pan);
        }
    }
}

// Speech-like bursts: noise through two formant band-passes, shaped into syllables of
// 110-220 ms with short gaps, formants moving from syllable to syllable.
void addSyllables(StereoBuffer& buffer, Noise& noise) {
    double time = 3.50;
    constexpr double kEnd = 5.20;
    while (time < kEnd) {
        const double length = noise.between(0.11, 0.22);
        BandPass first(noise.between(450.0, 850.0), 5.0, buffer.rate());
        BandPass second(noise.between(1100.0, 2300.0), 6.0, buffer.rate());
        const double pan = noise.between(-0.15, 0.15);
        const int64_t start = buffer.frameAt(time);
        const int64_t frames = buffer.frameAt(length);
        for (int64_t n = 0; n < frames; ++n) {
            // Quick rise, slower fall, as in a spoken syllable.
            const double phase = static_cast<double>(n) / static_cast<double>(frames);
            const double rise = std::min(1.0, phase / 0.2);
            const double envelope = std::sin(rise * std::numbers::pi / 2.0) *
                                    std::pow(1.0 - phase, 1.5);
            const double x = noise.next();
            buffer.add(start + n, 3.0 * envelope * (first.process(x) + 0.6 * second.process(x)),
                       pan);
        }
        time += length + noise.between(0.04, 0.09);
    }
}

}  // namespace

std::vector<float> synthesizeDemo(int sampleRate) {
    StereoBuffer buffer(sampleRate, kDemoSeconds);
    Noise noise;
    addClicks(buffer);
    addPlucks(buffer, noise);
    addSyllables(buffer, noise);
    return std::move(buffer).normalized();
}

}  // namespace corvane::render

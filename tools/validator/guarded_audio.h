#pragma once
// Audio buffers for driving an effect by hand: two separate input channels and two separate
// output channels, each output with sentinel samples (a NaN bit pattern the effect never
// writes) on both sides, so that a write outside the frames shows.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace corvane::validator {

inline constexpr uint32_t kSentinelBits = 0x7FC0DEADu;
inline constexpr int32_t kGuardFrames = 16;

inline float sentinel() {
    float v;
    std::memcpy(&v, &kSentinelBits, sizeof v);
    return v;
}
inline bool isSentinel(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits == kSentinelBits;
}
inline bool isFinite(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7F800000u) != 0x7F800000u;
}

class GuardedStereo {
public:
    explicit GuardedStereo(int32_t capacity)
        : capacity(capacity),
          inputs{std::vector<float>(static_cast<size_t>(capacity)),
                 std::vector<float>(static_cast<size_t>(capacity))},
          outputs{std::vector<float>(static_cast<size_t>(capacity + 2 * kGuardFrames)),
                  std::vector<float>(static_cast<size_t>(capacity + 2 * kGuardFrames))} {
        in[0] = inputs[0].data();
        in[1] = inputs[1].data();
        out[0] = outputs[0].data() + kGuardFrames;
        out[1] = outputs[1].data() + kGuardFrames;
    }

    float* input(int channel) { return inputs[channel].data(); }
    float* output(int channel) { return out[channel]; }
    float* const* inputPointers() { return in; }
    float* const* outputPointers() { return out; }

    // Before each call: every output sample, frames and guards, set to the sentinel.
    void arm() {
        for (auto& channel : outputs) channel.assign(channel.size(), sentinel());
    }
    // After a call over `frames`: "" when the guards are untouched and every frame was
    // written with a finite value, else what went wrong.
    std::string verify(int32_t frames) const {
        for (int c = 0; c < 2; ++c) {
            const std::vector<float>& channel = outputs[c];
            for (size_t i = 0; i < channel.size(); ++i) {
                const int64_t frame = static_cast<int64_t>(i) - kGuardFrames;
                const bool inside = frame >= 0 && frame < frames;
                if (!inside && !isSentinel(channel[i]))
                    return "wrote outside the block, channel " + std::to_string(c) + " frame " +
                           std::to_string(frame);
                if (inside && isSentinel(channel[i]))
                    return "left frame " + std::to_string(frame) + " of channel " +
                           std::to_string(c) + " unwritten";
                if (inside && !isFinite(channel[i]))
                    return "output not finite at frame " + std::to_string(frame) +
                           " of channel " + std::to_string(c);
            }
        }
        return {};
    }
    // Largest magnitude over the first `frames` frames of both outputs.
    float peak(int32_t frames) const {
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int32_t f = 0; f < frames; ++f) {
                const float v = out[c][f] < 0 ? -out[c][f] : out[c][f];
                if (v > worst) worst = v;
            }
        return worst;
    }

    const int32_t capacity;

private:
    std::vector<float> inputs[2];
    std::vector<float> outputs[2];
    float* in[2];
    float* out[2];
};

}  // namespace corvane::validator

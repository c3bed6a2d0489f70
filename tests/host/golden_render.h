#pragma once
// The reference render shared by the native build and the jetAudio host stand-in under Wine:
// one deterministic 16-bit stereo signal, the settings it is rendered with, and the hash of
// each render. The native test feeds the signal × 2^-15 straight into the headphones effect
// and converts back the way the jetAudio plug-in does; the Windows test plays the same signal
// through the DLL by slot position. Both assert the hashes below, so the two builds agree
// sample for sample.
//
// Portable; integer arithmetic only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/lcg.h"
#include "tools/common/fnv1a.h"

namespace corvane::golden {

inline constexpr int32_t kSampleRate = 44100;
inline constexpr int32_t kChannels = 2;
inline constexpr size_t kFrames = 2 * 44100 + 37;  // two seconds and a ragged end

// Player-sized blocks, in bytes, used in turn; each is cut down to whole frames.
inline constexpr int32_t kBlockBytes[] = {4608, 2304, 4096, 1152, 3528, 576, 4100, 8192};

// The settings of one render. Width 200/201 are jetAudio's parameters; room, gain and bypass
// reach a jetAudio plug-in only through its preset.
struct Settings {
    const char* name;
    float room;
    float gain;
    int32_t bypass;
    int32_t widthOn;       // jetAudio parameter 200
    int32_t widthPercent;  // jetAudio parameter 201
    uint64_t hash;         // fnv1a64 of the rendered samples (tools/common/fnv1a.h)
};

inline constexpr Settings kDefaultsWithWidth = {"defaults_width60", 0.3f, 1.0f, 0, 1, 60,
                                                0x5AB9E996B276B7F4ull};
inline constexpr Settings kFromPreset = {"preset_room75_gain150_width25", 0.75f, 1.5f, 0, 1, 25,
                                         0x9C39D614BBCE2CA3ull};
inline constexpr Settings kBypassed = {"preset_bypass_room50_gain50", 0.5f, 0.5f, 1, 0, 0,
                                       0xA52B8713A04AE3F8ull};
inline constexpr Settings kCases[] = {kDefaultsWithWidth, kFromPreset, kBypassed};

// Interleaved stereo: a triangle in each ear at different periods, a noise bed, and now and
// then a burst at full scale (both extremes), so that the output clamps as well.
inline std::vector<int16_t> makeSignal() {
    std::vector<int16_t> samples(kFrames * kChannels);
    test::Lcg noise(0x13579BDFu);
    for (size_t frame = 0; frame < kFrames; ++frame) {
        const int32_t bed = static_cast<int32_t>(noise.next() >> 20) - 2048;  // -2048 ... 2047
        const int32_t left = static_cast<int32_t>(frame % 200);
        const int32_t right = static_cast<int32_t>(frame % 317);
        int32_t l = (left < 100 ? left : 200 - left) * 240 - 12000 + bed;
        int32_t r = (right < 158 ? right : 317 - right) * 150 - 11850 - bed;
        if (frame % 11025 < 300) {
            const bool high = (frame / 7) % 2 == 0;
            l = high ? 32767 : -32768;
            r = high ? -32768 : 32767;
        }
        samples[2 * frame] = static_cast<int16_t>(l);
        samples[2 * frame + 1] = static_cast<int16_t>(r);
    }
    return samples;
}

}  // namespace corvane::golden

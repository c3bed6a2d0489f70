#pragma once
// The reference the render tool's output is checked against: the headphones effect run
// directly, the whole signal in one processEvents call.

#include <optional>
#include <vector>

#include "tests/render/render_test_support.h"

namespace corvane::render_test {

// Settings for the effect run directly; unset ones keep the effect's defaults.
struct EffectSettings {
    std::optional<float> room = std::nullopt;
    std::optional<float> gain = std::nullopt;
    std::optional<float> width = std::nullopt;
    bool widthEnable = false;
    bool bypass = false;
};

// The input through the effect as a host would run it: one processEvents call for the
// whole signal, interleaved buffers. Interleaved stereo.
std::vector<float> renderDirect(const Sound& input, const EffectSettings& settings);

}  // namespace corvane::render_test

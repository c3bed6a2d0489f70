/*
 * Builds a fresh effect for each call, configures it, processes the signal and destroys it, so no
 * reverb tail or setting held in the object carries over to the next reference.
 */
#include "tests/render/effect_reference.h"

#include "effects/headphones_effect.h"

namespace corvane::render_test {

std::vector<float> renderDirect(const Sound& input, const EffectSettings& settings) {
    HeadphonesEffect* effect = HeadphonesEffect::create();
    if (settings.room) effect->setParameterValue(effect->findParameter("room"), *settings.room);
    if (settings.gain) effect->setParameterValue(effect->findParameter("gain"), *settings.gain);
    if (settings.width) effect->setParameterValue(effect->findParameter("wyde"), *settings.width);
    // Unlike the three optional values above, this switch is set on every call, to off unless the
    // caller asks for it.
    effect->setParameterIntValue(effect->findParameter("wyde_enable"), settings.widthEnable);
    effect->setBypass(settings.bypass);
    effect->setSampleRate(static_cast<float>(input.rate));
    effect->setChannelCount(0, input.channels);
    effect->setChannelCount(1, 2);
    effect->reset();
    const int32_t frames = static_cast<int32_t>(input.frames());
    effect->setMaxBlockSize(frames);
    std::vector<float> in = input.samples;
    std::vector<float> out(static_cast<size_t>(2 * frames));
    // Both pointers enter the same interleaved buffer: left starts at sample 0, right at sample 1.
    // For mono both start at sample 0.
    float* const inChannels[2] = {in.data(), in.data() + (input.channels > 1 ? 1 : 0)};
    float* const outChannels[2] = {out.data(), out.data() + 1};
    effect->processEvents(0, inChannels, input.channels, outChannels, 2, nullptr, frames);
    effect->destroy(1);
    return out;
}

}  // namespace corvane::render_test

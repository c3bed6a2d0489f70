// Fuzz target: the render tool's command line. Whatever the arguments, the parser answers
// with a message or with options inside the effect's ranges, and the effect takes them as
// they are.
#include <string>
#include <vector>

#include "effects/headphones_effect.h"
#include "tests/fuzz/effect_checks.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tools/render/render_options.h"

namespace corvane::fuzz {
namespace {

constexpr std::size_t kMaxArguments = 64;

std::vector<std::string> splitArguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    if (size == 0) return arguments;
    arguments.emplace_back();
    for (std::size_t i = 0; i < size && arguments.size() <= kMaxArguments; ++i) {
        if (data[i] == 0) arguments.emplace_back();
        else arguments.back().push_back(static_cast<char>(data[i]));
    }
    return arguments;
}

void requireWithin(HeadphonesEffect& effect, int32_t index, float value) {
    require(value >= effect.parameterRange(index, 4) && value <= effect.parameterRange(index, 3));
}

// The parser only reads its effect, and applyRenderOptions writes every setting: one
// effect for each serves every input, without the cost of restoring it.
HeadphonesEffect& parsingEffect() {
    static EffectHandle effect = makeCheckedEffect();
    return *effect;
}
HeadphonesEffect& applyingEffect() {
    static EffectHandle effect = makeCheckedEffect();
    return *effect;
}

}  // namespace

int fuzzRenderOptions(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> arguments = splitArguments(data, size);
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    HeadphonesEffect& effect = parsingEffect();
    render::EffectControls controls;
    require(controls.findIn(effect));
    render::RenderOptions options;
    const std::string message = render::parseRenderOptions(
        static_cast<int>(arguments.size()), argv.data(), effect, controls, options);
    if (!message.empty()) return 0;

    requireWithin(effect, controls.room, options.room);
    requireWithin(effect, controls.gain, options.gain);
    requireWithin(effect, controls.width, options.width);
    require(options.block >= render::kMinBlock && options.block <= render::kMaxBlock);
    require(options.jobs >= 0 && options.jobs <= render::kMaxJobs);
    require(options.lfeGain >= 0.0f && options.lfeGain <= render::kMaxLfeGain);
    // Many files or one: never both.
    require(options.outputDir.empty() ? options.inputs.empty()
                                      : !options.inputs.empty() && options.input.empty() &&
                                            options.output.empty());

    // Accepted values reach the effect unchanged (nothing was clamped on the way).
    HeadphonesEffect& applied = applyingEffect();
    render::applyRenderOptions(options, applied, controls);
    require(applied.getParameterValue(controls.room) == options.room);
    require(applied.getParameterValue(controls.gain) == options.gain);
    require(applied.getParameterValue(controls.width) == options.width);
    require(applied.getParameterIntValue(controls.widthEnable) == (options.widthEnable ? 1 : 0));
    require(applied.getBypass() == (options.bypass ? 1 : 0));
    return 0;
}

}  // namespace corvane::fuzz

#include "tools/render/render_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "framework/effect_interface.h"
#include "tools/render/render_loop.h"

namespace corvane::render {
namespace {

// Range kinds of parameterRange: the parameter's maximum and minimum.
constexpr int32_t kRangeMax = 3;
constexpr int32_t kRangeMin = 4;

// An option that sets one continuous parameter of the effect.
struct FloatControl {
    const char* flag;
    const char* valueName;
    int32_t EffectControls::*index;
    float RenderOptions::*value;
    const char* meaning;  // follows the parameter's display name in --help
};

constexpr FloatControl kFloatControls[] = {
    {"--room", "AMOUNT", &EffectControls::room, &RenderOptions::room,
     "the share of reverberation in the mix"},
    {"--gain", "FACTOR", &EffectControls::gain, &RenderOptions::gain,
     "multiplies the output, after the level compensation"},
    {"--width", "AMOUNT", &EffectControls::width, &RenderOptions::width,
     "the amount of widening, heard only with --width-enable"},
};

std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string rangeText(double low, double high) {
    return formatNumber(low) + " to " + formatNumber(high);
}

// Whole-text conversion, independent of the C locale.
bool parseDouble(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

bool parseInt(std::string_view text, int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

std::string checkFloat(std::string_view flag, std::string_view text, EffectInterface& effect,
                       int32_t index, float& value) {
    const double low = effect.parameterRange(index, kRangeMin);
    const double high = effect.parameterRange(index, kRangeMax);
    const std::string range = rangeText(low, high);
    double parsed = 0.0;
    if (!parseDouble(text, parsed))
        return std::string(flag) + " needs a number from " + range + ", not '" +
               std::string(text) + "'";
    if (parsed < low || parsed > high)
        return std::string(flag) + " " + std::string(text) + " is out of range: " +
               effect.parameterName(index) + " goes from " + range;
    value = static_cast<float>(parsed);
    return {};
}

std::string checkBlock(std::string_view text, int32_t& block) {
    const std::string range = std::to_string(kMinBlock) + " to " + std::to_string(kMaxBlock);
    int64_t parsed = 0;
    if (!parseInt(text, parsed))
        return "--block needs a whole number of frames from " + range + ", not '" +
               std::string(text) + "'";
    if (parsed < kMinBlock || parsed > kMaxBlock)
        return "--block " + std::string(text) + " is out of range: blocks hold " + range +
               " frames";
    block = static_cast<int32_t>(parsed);
    return {};
}

const FloatControl* findFloatControl(std::string_view flag) {
    for (const FloatControl& control : kFloatControls)
        if (flag == control.flag) return &control;
    return nullptr;
}

}  // namespace

bool EffectControls::findIn(EffectInterface& effect) {
    room = effect.findParameter("room");
    gain = effect.findParameter("gain");
    widthEnable = effect.findParameter("wyde_enable");
    width = effect.findParameter("wyde");
    return room >= 0 && gain >= 0 && widthEnable >= 0 && width >= 0;
}

std::string parseRenderOptions(int argc, const char* const* argv, EffectInterface& effect,
                               const EffectControls& controls, RenderOptions& options) {
    for (const FloatControl& control : kFloatControls)
        options.*control.value = effect.getParameterValue(controls.*control.index);
    options.widthEnable = effect.getParameterIntValue(controls.widthEnable) != 0;

    int files = 0;
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool isOption =
            !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            if (argument.empty()) return "an empty file name";
            if (files == 0) options.input = argument;
            else if (files == 1) options.output = argument;
            else return "too many file names ('" + std::string(argument) +
                        "'); give at most INPUT and OUTPUT";
            ++files;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }

        // "--name=value" or "--name value".
        std::string_view flag = argument;
        std::string_view inlineValue;
        bool hasInlineValue = false;
        if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
            flag = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
            hasInlineValue = true;
        }
        const FloatControl* floatControl = findFloatControl(flag);
        const bool takesValue = floatControl != nullptr || flag == "--block";
        if (!takesValue && hasInlineValue)
            return std::string(flag) + " takes no value";
        std::string_view value = inlineValue;
        if (takesValue && !hasInlineValue) {
            if (i + 1 >= argc) return std::string(flag) + " needs a value";
            value = argv[++i];
        }

        std::string error;
        if (floatControl != nullptr) {
            error = checkFloat(flag, value, effect, controls.*floatControl->index,
                               options.*floatControl->value);
            if (floatControl->value == &RenderOptions::width) options.widthGiven = true;
        } else if (flag == "--block") {
            error = checkBlock(value, options.block);
        } else if (flag == "--bypass") {
            options.bypass = true;
        } else if (flag == "--width-enable") {
            options.widthEnable = true;
        } else if (flag == "--float") {
            options.floatOutput = true;
        } else if (flag == "--quiet" || flag == "-q") {
            options.quiet = true;
        } else if (flag == "--help" || flag == "-h") {
            options.help = true;
        } else {
            error = "unknown option '" + std::string(argument) + "'";
        }
        if (!error.empty()) return error;
    }
    return {};
}

std::string renderUsage(EffectInterface& effect, const EffectControls& controls) {
    // The file names and the suffix appear literally here; the static_asserts keep them
    // in step with the constants the tool uses.
    static_assert(std::string_view(kOutputSuffix) == "-room");
    static_assert(std::string_view(kDemoFileName) == "corvane-demo.wav");
    static_assert(kMinSampleRate == 4000 && kMaxSampleRate == 192000);
    std::string text =
        "Usage: corvane_render [options] [INPUT [OUTPUT]]\n"
        "\n"
        "Renders an audio file through the Corvane headphones room reverb. Reads WAV,\n"
        "FLAC, AIFF, Ogg and the other formats of libsndfile; keeps the sample rate and\n"
        "writes the input's format (the container follows OUTPUT's extension when it has\n"
        "one). Mono input gives stereo output; 1 or 2 channels, 4000 to 192000 Hz.\n"
        "Integer formats are clipped at full scale and the clipped samples are counted.\n"
        "\n"
        "OUTPUT defaults to INPUT's name with \"-room\" added, in INPUT's folder\n"
        "(song.flac -> song-room.flac). The tool never writes over INPUT, and OUTPUT\n"
        "appears only when complete.\n"
        "\n"
        "Without INPUT it renders a built-in demo (clicks, plucked strings, speech-like\n"
        "noise) to corvane-demo.wav in the current folder.\n"
        "\n"
        "Options (values as --room 0.5 or --room=0.5, anywhere on the line):\n";

    auto line = [&text](const std::string& left, const std::string& right) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "  %-18s %s\n", left.c_str(), right.c_str());
        text += buffer;
    };
    auto floatLine = [&](const FloatControl& control) {
        const int32_t index = controls.*control.index;
        line(std::string(control.flag) + " " + control.valueName,
             std::string(effect.parameterName(index)) + ", " +
                 rangeText(effect.parameterRange(index, kRangeMin),
                           effect.parameterRange(index, kRangeMax)) +
                 " (default " + formatNumber(effect.getParameterValue(index)) + ")");
        line("", control.meaning);
    };
    floatLine(kFloatControls[0]);
    floatLine(kFloatControls[1]);
    line("--bypass", "bypass the reverberation (default off); the dry signal");
    line("", "keeps the gain and the level compensation");
    line("--width-enable",
         std::string(effect.parameterName(controls.widthEnable)) + " (default " +
             (effect.getParameterIntValue(controls.widthEnable) ? "on" : "off") + ")");
    line("", "switches the stereo widening on");
    floatLine(kFloatControls[2]);
    line("--block N", "frames per processing block, " + std::to_string(kMinBlock) + " to " +
                          std::to_string(kMaxBlock) + " (default " +
                          std::to_string(kDefaultBlock) + ")");
    line("--float", "write 32-bit float WAV (default: the input's format);");
    line("", "without OUTPUT the name ends in .wav");
    line("-q, --quiet", "no progress bar and no summary; errors and warnings only");
    line("-h, --help", "show this help and exit");
    text += "\n"
            "Exit status: 0 success, 1 the render failed, 2 wrong command line.\n";
    return text;
}

void applyRenderOptions(const RenderOptions& options, EffectInterface& effect,
                        const EffectControls& controls) {
    for (const FloatControl& control : kFloatControls)
        effect.setParameterValue(controls.*control.index, options.*control.value);
    effect.setParameterIntValue(controls.widthEnable, options.widthEnable ? 1 : 0);
    effect.setBypass(options.bypass ? 1 : 0);
}

}  // namespace corvane::render

#pragma once
// The render tool's command line. Ranges, defaults and names of the effect's settings come
// from the effect's own parameters (looked up by key), so the checks and --help cannot drift
// from what the effect accepts.

#include <cstdint>
#include <string>

namespace corvane {
class EffectInterface;
}

namespace corvane::render {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the render could not be done
inline constexpr int kExitUsage = 2;    // the command line is wrong

inline constexpr int32_t kMinBlock = 1;
inline constexpr int32_t kMaxBlock = 65536;
inline constexpr int32_t kDefaultBlock = 512;

inline constexpr const char* kToolName = "corvane_render";
inline constexpr const char* kOutputSuffix = "-room";
inline constexpr const char* kDemoFileName = "corvane-demo.wav";

// Parameter indices of the effect, found through their keys.
struct EffectControls {
    int32_t room = -1;
    int32_t gain = -1;
    int32_t widthEnable = -1;
    int32_t width = -1;

    // False when the effect lacks one of the keys.
    bool findIn(EffectInterface& effect);
};

struct RenderOptions {
    std::string input;   // empty: render the built-in demo
    std::string output;  // empty: derived from the input (or the demo's file name)
    float room = 0.0f;   // the float settings start at the effect's defaults
    float gain = 0.0f;
    float width = 0.0f;
    bool widthEnable = false;
    bool widthGiven = false;  // --width appeared on the command line
    bool bypass = false;
    bool floatOutput = false;
    bool quiet = false;
    bool help = false;
    int32_t block = kDefaultBlock;
};

// Parses the arguments after the program name. Options may stand before, between or after
// the file names; "--" ends the options. Returns an empty text on success, else a message
// for the user. Out-of-range values are refused with their range, never clamped.
std::string parseRenderOptions(int argc, const char* const* argv, EffectInterface& effect,
                               const EffectControls& controls, RenderOptions& options);

// The --help text.
std::string renderUsage(EffectInterface& effect, const EffectControls& controls);

// Writes the effect settings of `options` into the effect.
void applyRenderOptions(const RenderOptions& options, EffectInterface& effect,
                        const EffectControls& controls);

}  // namespace corvane::render

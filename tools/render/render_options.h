#pragma once
// The render tool's command line. Ranges, defaults and names of the effect's settings come
// from the effect's own parameters (looked up by key), so the checks and --help cannot drift
// from what the effect accepts.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/downmix.h"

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

inline constexpr int32_t kMaxJobs = 1024;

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

// Names the tool gives to standard input and output.
inline constexpr const char* kStandardStream = "-";

// The layout of headerless PCM input (--type raw): as in sox, the reader names rate,
// channels and sample size; samples are signed little-endian integers.
struct RawLayout {
    int32_t rate = 0;      // 0: not given
    int32_t channels = 0;  // 0: not given
    int32_t bits = 0;      // 8, 16, 24 or 32; 0: not given
};

// The seed --dither uses unless --dither-seed names another, so that renders repeat exactly.
inline constexpr uint32_t kDefaultDitherSeed = 1;

struct RenderOptions {
    std::string input;   // empty: render the built-in demo; "-": standard input
    std::string output;  // empty: derived from the input (or the demo's file name); "-": stdout
    std::string inputType;   // a --type given before INPUT: the input's container, or "raw"
    std::string outputType;  // a --type given after INPUT: the output's container
    RawLayout raw;
    float room = 0.0f;   // the float settings start at the effect's defaults
    float gain = 0.0f;
    float width = 0.0f;
    bool widthEnable = false;
    bool widthGiven = false;  // --width appeared on the command line
    bool bypass = false;
    bool floatOutput = false;
    bool dither = false;
    uint32_t ditherSeed = kDefaultDitherSeed;
    bool quiet = false;
    bool help = false;
    bool version = false;
    int32_t block = kDefaultBlock;

    // Many files (--output-dir): every INPUT, rendered into outputDir under its own name.
    std::vector<std::string> inputs;
    std::string outputDir;  // empty: one INPUT, one OUTPUT
    bool recursive = false;
    bool overwrite = false;
    int32_t jobs = 0;  // files rendered at once; 0: one for each CPU the tool may use

    DownmixMode downmix = DownmixMode::Bs775;
    float lfeGain = 0.0f;  // the LFE's share in the fold; 0: left out
};

// Parses the arguments after the program name. Options may stand before, between or after
// the file names; "--" ends the options. As in sox, --type belongs to the file name after it
// (one after INPUT, or at the end, belongs to OUTPUT; with --output-dir, to every output).
// Returns an empty text on success, else a message for the user. Out-of-range values are
// refused with their range, never clamped. Reads the effect only for its ranges and
// defaults; writes nothing into it.
std::string parseRenderOptions(int argc, const char* const* argv, EffectInterface& effect,
                               const EffectControls& controls, RenderOptions& options);

// The --version text: versionLine() and a line break.
std::string renderVersion();

// "corvane_render 1.0 (libsndfile-1.2.0)": the tool's name and version, as --version prints
// them and as the software tag of every tagged output says.
std::string versionLine();

// The --help text.
std::string renderUsage(EffectInterface& effect, const EffectControls& controls);

// Writes the effect settings of `options` into the effect.
void applyRenderOptions(const RenderOptions& options, EffectInterface& effect,
                        const EffectControls& controls);

}  // namespace corvane::render

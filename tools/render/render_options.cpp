/*
 * Turns the command line into a RenderOptions, builds the help and version texts, and writes the
 * chosen settings into the effect. EffectControls::findIn has to succeed first, because parsing,
 * help and applying reach the effect's parameters through its indices. parseRenderOptions seeds
 * the options from the effect, walks the arguments once, and leaves rules that span several
 * arguments to assignNames and checkRawLayout at the end. The check functions share one
 * convention: an empty string means the value was accepted, any other text is the message for the
 * user. Flag names in kFloatControls, kindOf and the parser's branches must agree.
 */
#include "tools/render/render_options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include <sndfile.h>

#include "framework/effect_interface.h"
#include "tools/render/batch_run.h"
#include "tools/render/render_loop.h"
#include "tools/render/sound_files.h"

namespace corvane::render {
namespace {

// Range kinds of parameterRange: the parameter's maximum and minimum.
constexpr int32_t kRangeMax = 3;
constexpr int32_t kRangeMin = 4;

// An option that sets one continuous parameter of the effect.
struct FloatControl {
    const char* flag;
    const char* valueName;
    // Pointers to members rather than values: the row stays constant, and the same row finds the
    // index in one EffectControls and the setting in one RenderOptions when both are at hand.
    int32_t EffectControls::*index;
    float RenderOptions::*value;
    const char* meaning;  // follows the parameter's display name in --help
};

// A row added here is seeded, parsed and applied without further code. renderUsage prints rows by
// position, though, so a new row needs its own floatLine call there, and reordering the rows
// reorders the help.
constexpr FloatControl kFloatControls[] = {
    {"--room", "AMOUNT", &EffectControls::room, &RenderOptions::room,
     "the share of reverberation in the mix"},
    {"--gain", "FACTOR", &EffectControls::gain, &RenderOptions::gain,
     "multiplies the output, after the level compensation"},
    {"--width", "AMOUNT", &EffectControls::width, &RenderOptions::width,
     "the amount of widening, heard only with --width-enable"},
};

// %g keeps six significant digits and drops trailing zeros, so 0.50 reads as "0.5" and 1.0 as "1";
// such text always fits the 32 bytes.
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
    // from_chars stops at the first character it cannot use, so comparing `stop` with the end
    // refuses "0.5x". It also accepts "inf" and "nan", which isfinite turns away; a NaN would
    // otherwise pass the callers' range checks, since its comparisons are all false. Empty text
    // fails with an error code.
    return error == std::errc() && stop == end && std::isfinite(value);
}

// "12.5" is refused because conversion stops at the point, and a number beyond 64 bits because
// from_chars reports it out of range. In the second case callers answer with their "needs a whole
// number" message, not the "out of range" one.
bool parseInt(std::string_view text, int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// Asks the effect for the limits on each call and compares in double before narrowing to float.
// Both limits are themselves accepted, and `value` keeps its old content when the text is refused.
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

// A whole number from `low` to `high`; `unit` follows the range in messages.
template <typename Whole>
std::string checkWhole(std::string_view flag, std::string_view text, int64_t low, int64_t high,
                       const char* unit, Whole& result) {
    // The unit is added only when there is one: "1 to 64 channels" for --channels, but plain "1 to
    // 1024" for --jobs.
    const std::string range = std::to_string(low) + " to " + std::to_string(high) +
                              (*unit != '\0' ? std::string(" ") + unit : std::string());
    // Parsing goes through 64 bits whatever the target type, so a number too large for the option
    // is seen as out of range instead of wrapping into it. For the seed, 4294967296 is refused and
    // does not become 0.
    int64_t parsed = 0;
    if (!parseInt(text, parsed))
        return std::string(flag) + " needs a whole number from " + range + ", not '" +
               std::string(text) + "'";
    if (parsed < low || parsed > high)
        return std::string(flag) + " " + std::string(text) + " is out of range: it goes from " +
               range;
    // The cast loses nothing as long as the caller's `low` and `high` fit in Whole; that is the
    // caller's duty when adding an option.
    result = static_cast<Whole>(parsed);
    return {};
}

// The accepted sizes are separate values, not a range, so checkWhole cannot serve here: 12 lies
// between 8 and 16 but must be refused.
std::string checkBits(std::string_view text, int32_t& bits) {
    int64_t parsed = 0;
    if (!parseInt(text, parsed) || (parsed != 8 && parsed != 16 && parsed != 24 && parsed != 32))
        return "--bits needs 8, 16, 24 or 32, not '" + std::string(text) + "'";
    bits = static_cast<int32_t>(parsed);
    return {};
}

// Raw input needs its whole layout; the layout options mean nothing for other input.
std::string checkRawLayout(const RenderOptions& options) {
    const RawLayout& raw = options.raw;
    // Zero stands for "not given" in all three fields. This works because the parser accepts no
    // zero for any of them.
    const bool anyGiven = raw.rate != 0 || raw.channels != 0 || raw.bits != 0;
    if (!options.inputType.empty() && options.inputType != "raw")
        return "--type " + options.inputType + " before INPUT: the tool reads types other "
               "than raw by their headers; give --type before INPUT only for raw input";
    // Past the check above, the type is either "raw" or empty. Raw input needs all three values;
    // with no type given, even one of them is an error, since it would otherwise be ignored
    // silently.
    if (options.inputType == "raw") {
        if (raw.rate == 0 || raw.channels == 0 || raw.bits == 0)
            return "raw input needs --rate, --channels and --bits";
        return {};
    }
    if (anyGiven)
        return "--rate, --channels and --bits describe raw input: give --type raw before "
               "INPUT";
    return {};
}

std::string checkLfeGain(std::string_view text, float& gain) {
    double parsed = 0.0;
    if (!parseDouble(text, parsed) || parsed < 0.0 || parsed > kMaxLfeGain)
        return "--lfe needs a factor from 0 to " + formatNumber(kMaxLfeGain) + ", not '" +
               std::string(text) + "'";
    gain = static_cast<float>(parsed);
    return {};
}

// The file names: INPUT and OUTPUT, or with --output-dir every INPUT. The options of many
// files mean nothing for one.
std::string assignNames(std::vector<std::string>& names, RenderOptions& options) {
    if (options.outputDir.empty()) {
        // The first entry found in use is the one reported, in table order: "--jobs 4 --recursive"
        // without a folder complains about --recursive. A nonzero `jobs` proves the option was
        // given, because the parser accepts nothing below 1.
        const std::pair<const char*, bool> manyFileOptions[] = {
            {"--recursive", options.recursive},
            {"--overwrite", options.overwrite},
            {"--jobs", options.jobs != 0}};
        for (const auto& [flag, given] : manyFileOptions)
            if (given)
                return std::string(flag) + " is for many files: give --output-dir DIR (one " +
                       "OUTPUT is always replaced)";
        if (names.size() > 2)
            return "too many file names ('" + names[2] +
                   "'); give at most INPUT and OUTPUT, or --output-dir DIR for many inputs";
        // With no names both fields stay empty, which selects the built-in demo; with one name
        // only `output` stays empty and is derived later.
        if (!names.empty()) options.input = names[0];
        if (names.size() > 1) options.output = names[1];
        return {};
    }
    if (names.empty())
        return "--output-dir needs at least one INPUT (a file, or a folder with --recursive)";
    for (const std::string& name : names)
        if (name == kStandardStream)
            return "standard input ('-') renders alone: give OUTPUT instead of --output-dir";
    // Takes the strings out of the caller's list, so the parser must finish its own use of `names`
    // before calling this.
    options.inputs = std::move(names);
    return {};
}

// Matches the whole flag, with no abbreviations. The result points into the constant table and
// stays valid; null means the flag is not one of the float settings.
const FloatControl* findFloatControl(std::string_view flag) {
    for (const FloatControl& control : kFloatControls)
        if (flag == control.flag) return &control;
    return nullptr;
}

// The kind decides how an argument is consumed: a Valued flag takes the text after '=' or else the
// next argument, while a Switch refuses a value.
enum class OptionKind { Unknown, Switch, Valued };

// Runs before the parser's branches and must list the same flags. A flag missing here is reported
// as unknown even if a branch handles it; one listed here without a branch would be accepted and
// do nothing.
OptionKind kindOf(std::string_view flag) {
    if (findFloatControl(flag) != nullptr) return OptionKind::Valued;
    for (const char* valued : {"--block", "--type", "--rate", "--channels", "--bits",
                               "--dither-seed", "--output-dir", "--jobs", "--downmix", "--lfe"})
        if (flag == valued) return OptionKind::Valued;
    for (const char* name : {"--bypass", "--width-enable", "--float", "--dither", "--quiet",
                             "-q", "--help", "-h", "--version", "--recursive", "-r",
                             "--overwrite"})
        if (flag == name) return OptionKind::Switch;
    return OptionKind::Unknown;
}

}  // namespace

// Looks up every key before judging, so after a false result the fields that are still negative
// show which keys the effect lacks. The other functions use the indices unchecked, so they may run
// only after this returned true.
bool EffectControls::findIn(EffectInterface& effect) {
    room = effect.findParameter("room");
    gain = effect.findParameter("gain");
    widthEnable = effect.findParameter("wyde_enable");
    width = effect.findParameter("wyde");
    return room >= 0 && gain >= 0 && widthEnable >= 0 && width >= 0;
}

std::string parseRenderOptions(int argc, const char* const* argv, EffectInterface& effect,
                               const EffectControls& controls, RenderOptions& options) {
    // Settings not named on the line keep the values read here, so applyRenderOptions can later
    // write every setting without asking which were given.
    for (const FloatControl& control : kFloatControls)
        options.*control.value = effect.getParameterValue(controls.*control.index);
    options.widthEnable = effect.getParameterIntValue(controls.widthEnable) != 0;

    std::vector<std::string> names;
    bool optionsEnded = false;
    std::string pendingType;  // a --type waiting for its file name
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A lone "-" has size 1 and so counts as a file name, the standard stream. After "--"
        // everything is a name, which lets a file called "-take.wav" be given.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            if (argument.empty()) return "an empty file name";
            // The type goes to the first name as input type and to a later one as output type. In
            // "--type raw in.pcm --type flac out", inputType becomes "raw" and outputType "flac".
            // A later name without a pending type leaves outputType as it was.
            if (names.empty()) options.inputType = pendingType;
            else if (!pendingType.empty()) options.outputType = pendingType;
            names.emplace_back(argument);
            // Cleared so that one --type serves one name and is not handed on to the next.
            pendingType.clear();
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
        // Only the first '=' splits, so "--output-dir=a=b" yields the folder "a=b". The separate
        // flag keeps "--room=" apart from "--room": the former has an empty value and must not
        // swallow the next argument.
        if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
            flag = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
            hasInlineValue = true;
        }
        const OptionKind kind = kindOf(flag);
        if (kind == OptionKind::Unknown) return "unknown option '" + std::string(flag) + "'";
        const bool takesValue = kind == OptionKind::Valued;
        if (!takesValue && hasInlineValue) return std::string(flag) + " takes no value";
        std::string_view value = inlineValue;
        if (takesValue && !hasInlineValue) {
            if (i + 1 >= argc) return std::string(flag) + " needs a value";
            // The next argument is taken whatever it looks like, so a negative number reaches the
            // range check as a value and is not mistaken for an option. The increment keeps the
            // loop from reading it again.
            value = argv[++i];
        }

        std::string error;
        if (const FloatControl* floatControl = findFloatControl(flag)) {
            error = checkFloat(flag, value, effect, controls.*floatControl->index,
                               options.*floatControl->value);
            // The member pointer identifies the row, since this branch serves all float settings.
            // An explicit --width equal to the default still counts as given.
            if (floatControl->value == &RenderOptions::width) options.widthGiven = true;
        } else if (flag == "--block") {
            error = checkWhole(flag, value, kMinBlock, kMaxBlock, "frames", options.block);
        } else if (flag == "--type") {
            // Stored in lower case for the comparisons with "raw" and the known types; the message
            // below repeats the user's own spelling.
            pendingType = lowercase(value);
            if (!isKnownType(pendingType))
                error = "--type '" + std::string(value) + "' is not a type the tool knows; " +
                        "use one of " + knownTypeList();
        } else if (flag == "--rate") {
            // These bounds only keep the number sensible; the engine's narrower limits are checked
            // by prepareEffect. The lower bound of 1 matters here, as 0 would read as "not given"
            // in checkRawLayout.
            error = checkWhole(flag, value, 1, 1000000, "Hz", options.raw.rate);
        } else if (flag == "--channels") {
            error = checkWhole(flag, value, 1, 64, "channels", options.raw.channels);
        } else if (flag == "--bits") {
            error = checkBits(value, options.raw.bits);
        } else if (flag == "--dither-seed") {
            // A 64-bit temporary lets checkWhole compare against UINT32_MAX before the value is
            // narrowed. After a refusal the seed becomes 0, which does no harm because the error
            // ends the parse below.
            int64_t seed = 0;
            error = checkWhole(flag, value, 0, UINT32_MAX, "", seed);
            options.ditherSeed = static_cast<uint32_t>(seed);
            options.dither = true;
        } else if (flag == "--output-dir") {
            // An empty folder name is what marks a run with a single output, so accepting
            // "--output-dir=" would silently drop the option.
            if (value.empty()) error = "--output-dir needs a folder name";
            options.outputDir = value;
        } else if (flag == "--jobs") {
            // Zero is refused here because it is the stored sign for one job per CPU, which is
            // asked for by leaving the option out.
            error = checkWhole(flag, value, 1, kMaxJobs, "", options.jobs);
        } else if (flag == "--downmix") {
            if (!parseDownmixMode(lowercase(value), options.downmix))
                error = "--downmix needs bs775 or off, not '" + std::string(value) + "'";
        } else if (flag == "--lfe") {
            error = checkLfeGain(value, options.lfeGain);
        } else if (flag == "--recursive" || flag == "-r") {
            options.recursive = true;
        } else if (flag == "--overwrite") {
            options.overwrite = true;
        } else if (flag == "--dither") {
            options.dither = true;
        } else if (flag == "--bypass") {
            options.bypass = true;
        } else if (flag == "--width-enable") {
            options.widthEnable = true;
        } else if (flag == "--float") {
            options.floatOutput = true;
        } else if (flag == "--quiet" || flag == "-q") {
            options.quiet = true;
        } else if (flag == "--help" || flag == "-h") {
            // Only recorded: parsing goes on, so a mistake elsewhere on the line still returns its
            // message although help was asked for.
            options.help = true;
        } else if (flag == "--version") {
            options.version = true;
        }
        // The first error ends the parse and leaves `options` partly filled, so callers must not
        // use them after a message.
        if (!error.empty()) return error;
    }
    // A --type after the last name belongs to OUTPUT, given or not.
    if (!pendingType.empty()) {
        if (names.empty()) return "--type '" + pendingType + "' names no file: give INPUT after it";
        // Overrides a type given before OUTPUT: "in.wav --type flac out --type wav" ends with
        // "wav".
        options.outputType = pendingType;
    }
    // Has to wait for the end of the line, because --output-dir may follow the names and changes
    // what they mean.
    const std::string error = assignNames(names, options);
    if (!error.empty()) return error;
    return checkRawLayout(options);
}

std::string renderUsage(EffectInterface& effect, const EffectControls& controls) {
    // The file names and the suffix appear literally here; the static_asserts keep them
    // in step with the constants the tool uses.
    static_assert(std::string_view(kOutputSuffix) == "-room");
    static_assert(std::string_view(kDemoFileName) == "corvane-demo.wav");
    static_assert(kMinSampleRate == 4000 && kMaxSampleRate == 192000);
    std::string text =
        "Usage: corvane_render [options] [INPUT [OUTPUT]]\n"
        "       corvane_render [options] INPUT... --output-dir DIR\n"
        "\n"
        "Renders an audio file through the Corvane headphones room reverb. Reads WAV,\n"
        "FLAC, AIFF, Ogg and the other formats of libsndfile; keeps the sample rate and\n"
        "writes the input's format (the container follows OUTPUT's extension or --type).\n"
        "Mono input gives stereo output; 1 to 8 channels, 4000 to 192000 Hz. Integer\n"
        "samples are rounded to the nearest step and clipped at full scale, and the clipped\n"
        "samples are counted. A .opus OUTPUT gets Ogg Opus (at 8000, 12000, 16000, 24000\n"
        "or 48000 Hz).\n"
        "\n"
        "OUTPUT defaults to INPUT's name with \"-room\" added, in INPUT's folder\n"
        "(song.flac -> song-room.flac). The tool never writes over INPUT. A file OUTPUT\n"
        "appears only when complete and keeps an existing file's mode; a symbolic link's\n"
        "target is replaced.\n"
        "\n"
        "INPUT '-' reads standard input, OUTPUT '-' writes standard output. Streams (also\n"
        "FIFOs and devices) are read and written in one pass: a stream OUTPUT needs a\n"
        "container written without seeking back (wav, flac, au, ogg, opus, mp3, raw; a WAV\n"
        "gets a header of unknown length), and a stream INPUT needs OUTPUT to be named.\n"
        "\n"
        "Sources of 3 to 8 channels are folded to stereo before the room by the ITU-R\n"
        "BS.775 downmix: front left and right as they are, centre and surrounds at -3 dB,\n"
        "the LFE left out unless --lfe gives it a gain. The speakers' positions come from\n"
        "the file (a WAV's channel mask, an AIFF or CAF layout), else from the usual\n"
        "order (Ogg: L C R Ls Rs LFE; FLAC, WAV and the rest: L R C LFE Ls Rs). The fold\n"
        "is scaled so that full scale on every channel at once does not clip.\n"
        "\n"
        "The tags (title, artist, album, comment, date, genre, track number, copyright,\n"
        "license) go to OUTPUT where its container has a place for them, and a note names\n"
        "the others; the software tag then names this tool and its version.\n"
        "\n"
        "With --output-dir every INPUT is rendered into DIR under its own name (no\n"
        "\"-room\"); with --recursive also the audio files in folder INPUTs, their trees\n"
        "mirrored under DIR (hidden files and folders left out, files that are not audio\n"
        "counted and skipped). An output that exists is left alone unless --overwrite, so\n"
        "a stopped run goes on where it stopped. A file that fails is named with the\n"
        "reason and the run goes on; one progress bar and a summary cover the run.\n"
        "\n"
        "Without INPUT it renders a built-in demo (clicks, plucked strings, speech-like\n"
        "noise) to corvane-demo.wav in the current folder.\n"
        "\n"
        "Options (values as --room 0.5 or --room=0.5, anywhere on the line):\n";

    // An empty `left` continues the description of the line above in the same column. A longer
    // `left` than 18 characters pushes its description to the right, and a line beyond the
    // buffer's 511 characters is cut.
    auto line = [&text](const std::string& left, const std::string& right) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "  %-18s %s\n", left.c_str(), right.c_str());
        text += buffer;
    };
    // The default is read from the effect at this moment, so the help shows true defaults only
    // while no settings have been applied to it.
    auto floatLine = [&](const FloatControl& control) {
        const int32_t index = controls.*control.index;
        line(std::string(control.flag) + " " + control.valueName,
             std::string(effect.parameterName(index)) + ", " +
                 rangeText(effect.parameterRange(index, kRangeMin),
                           effect.parameterRange(index, kRangeMax)) +
                 " (default " + formatNumber(effect.getParameterValue(index)) + ")");
        line("", control.meaning);
    };
    // Rows are printed one by one, not in a loop, so that the switches --bypass and --width-enable
    // can stand between them, the latter next to the width it turns on.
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
    line("--type TYPE", "the container of the file named next; after INPUT or at");
    line("", "the end of the line, of OUTPUT: wav, flac, aiff, au, caf,");
    line("", "w64, rf64, ogg, opus, mp3 or raw (and other spellings)");
    line("", "before INPUT only raw: headerless signed little-endian PCM;");
    line("", "with --output-dir, after the first INPUT: of every output");
    line("--rate HZ", "raw input: the sample rate");
    line("--channels N", "raw input: the channel count");
    line("--bits N", "raw input: bits per sample, 8, 16, 24 or 32");
    line("--dither", "add triangular (TPDF) dither before rounding to integers");
    line("--dither-seed N", "the dither's seed (default " + std::to_string(kDefaultDitherSeed) +
                                "); implies --dither");
    line("--output-dir DIR", "render every INPUT into the folder DIR (made if missing)");
    line("-r, --recursive", "with --output-dir: the audio files in folder INPUTs too");
    line("--jobs N", "with --output-dir: files rendered at once, 1 to " +
                         std::to_string(kMaxJobs));
    // Asked for when the help is built, so the figure is that of the machine and process showing
    // it.
    line("", "(default: one per CPU the tool may use, here " + std::to_string(usableCpus()) +
                 ")");
    line("--overwrite", "with --output-dir: render again outputs that exist");
    line("--downmix MODE", "sources of 3 to 8 channels: bs775 (or itu) folds them to");
    line("", "stereo (default), off refuses them");
    line("--lfe GAIN", "the LFE's factor in the fold, 0 to " + formatNumber(kMaxLfeGain) +
                           " (default 0: left out)");
    line("-q, --quiet", "no progress bar and no summary; errors and warnings only");
    line("-h, --help", "show this help and exit");
    line("--version", "show the version and exit");
    text += "\n"
            "Exit status: 0 success (with --output-dir: every file rendered or skipped by\n"
            "rule), 1 a render failed, 2 wrong command line; stopped by a signal (Ctrl-C),\n"
            "the tool removes what it had not finished and ends by that signal.\n";
    return text;
}

std::string versionLine() {
    // sf_version_string() answers from the library in use at run time, so the text names the
    // libsndfile that actually does the reading and writing.
    return std::string(kToolName) + " " + CORVANE_VERSION + " (" + sf_version_string() + ")";
}

std::string renderVersion() { return versionLine() + "\n"; }

// Writes all settings, including those left at their defaults, so the effect ends in the state
// `options` describes whatever was set before. The switches are written as 0 as well as 1 for the
// same reason.
void applyRenderOptions(const RenderOptions& options, EffectInterface& effect,
                        const EffectControls& controls) {
    for (const FloatControl& control : kFloatControls)
        effect.setParameterValue(controls.*control.index, options.*control.value);
    effect.setParameterIntValue(controls.widthEnable, options.widthEnable ? 1 : 0);
    effect.setBypass(options.bypass ? 1 : 0);
}

}  // namespace corvane::render

/*
 * Opens the render's input through libsndfile and settles the format and name of the output. A
 * regular file is opened by its path; standard input, a FIFO or a device is read through a
 * StreamInput behind libsndfile's virtual I/O, and close() takes down both the handle and that
 * stream. chooseOutputFormat works in two stages: first a container, from the type, the extension
 * or the input, then a sample type that goes with it, trying candidates until libsndfile's format
 * check accepts one. The name helpers look only at the text of a path, not at the disk.
 */
#include "tools/render/sound_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "tools/render/render_options.h"
#include "tools/render/stream_input.h"
#include "tools/render/wav_header.h"

namespace corvane::render {
namespace {

// Containers by extension or --type name, where libsndfile's own list is ambiguous or lacks
// a common spelling ("wav" also names NIST and WAVEX there), with the sample type a name
// asks for: ".opus" is Opus inside Ogg, ".ogg" whatever fits (Vorbis unless told).
struct NamedContainer {
    // Lower case and without the dot, because the lookup compares exactly and containerFor lowers
    // an extension before it.
    const char* name;
    int major;
    int subtype;  // 0: the input's, or a fallback
};
// knownTypeList prints the names in this order.
constexpr NamedContainer kNamedContainers[] = {
    {"wav", SF_FORMAT_WAV, 0},   {"wave", SF_FORMAT_WAV, 0}, {"aif", SF_FORMAT_AIFF, 0},
    {"aiff", SF_FORMAT_AIFF, 0}, {"aifc", SF_FORMAT_AIFF, 0}, {"au", SF_FORMAT_AU, 0},
    {"snd", SF_FORMAT_AU, 0},    {"caf", SF_FORMAT_CAF, 0},  {"flac", SF_FORMAT_FLAC, 0},
    {"ogg", SF_FORMAT_OGG, 0},   {"oga", SF_FORMAT_OGG, 0},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS},
    {"w64", SF_FORMAT_W64, 0},   {"rf64", SF_FORMAT_RF64, 0},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
    {"raw", SF_FORMAT_RAW, 0},
};

// The rates Opus codes at; libsndfile's format check lets others through and its encoder
// then fails.
constexpr int kOpusRates[] = {8000, 12000, 16000, 24000, 48000};

// Containers libsndfile writes without seeking back (the tool writes WAV headers for pipes
// itself, see wav_header.h).
constexpr int kStreamableContainers[] = {SF_FORMAT_WAV, SF_FORMAT_AU, SF_FORMAT_RAW,
                                         SF_FORMAT_FLAC, SF_FORMAT_OGG, SF_FORMAT_MPEG};

// Sample types a WAV to a pipe can carry: the plain interleaved ones of its header.
constexpr int kStreamableWavSubtypes[] = {SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24,
                                          SF_FORMAT_PCM_32, SF_FORMAT_FLOAT};

// Sample types to fall back on, in order, when the input's does not fit the container.
constexpr int kFallbackSubtypes[] = {
    SF_FORMAT_PCM_24, SF_FORMAT_PCM_16, SF_FORMAT_FLOAT, SF_FORMAT_VORBIS,
    SF_FORMAT_OPUS,   SF_FORMAT_MPEG_LAYER_III,
};

// Position of the folder part's end (one past the last '/'), 0 without a folder.
size_t nameStart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot in the file name, npos when the name has no extension.
size_t extensionDot(const std::string& path) {
    const size_t start = nameStart(path);
    const size_t dot = path.rfind('.');
    // A dot counts only inside the file name, after its first character and before its last. So
    // ".wav" has no extension, nor has "take.", nor "a.b/take", where the dot at 1 lies before the
    // name's start at 4.
    if (dot == std::string::npos || dot <= start || dot + 1 == path.size()) return std::string::npos;
    return dot;
}

const NamedContainer* findNamedContainer(std::string_view name) {
    for (const NamedContainer& entry : kNamedContainers)
        if (name == entry.name) return &entry;
    return nullptr;
}

// Taking the array by reference lets the compiler deduce its length, so the tables above can grow
// without a count to keep in step.
template <size_t N>
bool listed(const int (&values)[N], int value) {
    for (const int listedValue : values)
        if (listedValue == value) return true;
    return false;
}

// The container of an output name or type: 0 when there is neither extension nor type, -1
// when libsndfile knows no container for it. `subtype` gets the type the name asks for.
int containerFor(const std::string& path, const std::string& type, int& subtype) {
    subtype = 0;
    // A given type wins over the extension and is used as spelled; only an extension is lowered.
    std::string extension = type;
    if (extension.empty()) {
        const size_t dot = extensionDot(path);
        if (dot == std::string::npos) return 0;
        extension = lowercase(std::string_view(path).substr(dot + 1));
    }
    // The table is asked before libsndfile's list, so its entries decide wherever both know a
    // name.
    if (const NamedContainer* named = findNamedContainer(extension)) {
        subtype = named->subtype;
        return named->major;
    }
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        // SFC_GET_FORMAT_MAJOR takes an index in `format` and overwrites it with the container's
        // code, so the field has to be set again on each pass.
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 &&
            info.extension != nullptr && extension == info.extension)
            return info.format & SF_FORMAT_TYPEMASK;
    }
    return -1;
}

// libsndfile names one part of a format word at a time, so callers pass either a container or a
// sample type, masked out of the whole word.
std::string formatName(int command, int format) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, command, &info, sizeof info) != 0 || info.name == nullptr)
        return "format 0x" + std::to_string(format);
    return info.name;
}

bool formatFits(int format, int sampleRate) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    // Outputs are stereo, so a format is judged for two channels whatever the input has.
    info.channels = 2;
    info.format = format;
    return sf_format_check(&info) != 0;
}

// The container with `subtype`, keeping the input's byte order where the container allows
// it; 0 when the pair is not writable.
int combine(int major, int subtype, int endian, int sampleRate) {
    // The byte order is only a preference: if the check refuses it, the pair is tried again with
    // the container's default order before it counts as not writable.
    if (formatFits(major | subtype | endian, sampleRate)) return major | subtype | endian;
    if (formatFits(major | subtype, sampleRate)) return major | subtype;
    return 0;
}

}  // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// StreamInput, which the header only declares.
SoundFile::SoundFile() = default;
SoundFile::~SoundFile() { close(); }

bool SoundFile::openForReading(const std::string& path, const std::string& type,
                               const RawLayout& raw, std::string& error) {
    // Besides dropping an earlier input, this resets regularFile_, which the standard input path
    // below never sets itself.
    close();
    const bool standardInput = path == kStandardStream;
    const std::string shownName = standardInput ? "standard input" : "'" + path + "'";
    int descriptor = STDIN_FILENO;
    if (!standardInput) {
        struct stat status{};
        if (::stat(path.c_str(), &status) != 0) {
            error = "cannot read " + shownName + ": " + std::strerror(errno);
            return false;
        }
        // A folder passes stat like a file does, so it is caught here, where the message can say
        // what is wrong.
        if (S_ISDIR(status.st_mode)) {
            error = "cannot read " + shownName + ": it is a folder";
            return false;
        }
        regularFile_ = S_ISREG(status.st_mode);
        if (!regularFile_) {
            // Opening a FIFO for reading waits until some program opens it for writing. A regular
            // file gets no descriptor here, as sf_open takes its path.
            descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (descriptor < 0) {
                error = "cannot read " + shownName + ": " + std::strerror(errno);
                return false;
            }
        }
    }

    // For reading, libsndfile wants the format field to be 0 and fills in the rest. Headerless
    // data is the exception: rate, channels and format must all be given beforehand.
    info_ = SF_INFO{};
    if (type == "raw") {
        static constexpr int kRawSubtypes[] = {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_16,
                                               SF_FORMAT_PCM_24, SF_FORMAT_PCM_32};
        info_.samplerate = raw.rate;
        info_.channels = raw.channels;
        // The table is indexed by bytes per sample less one: 16 bits gives 16 / 8 - 1 = 1, which
        // is SF_FORMAT_PCM_16. raw.bits therefore has to be 8, 16, 24 or 32.
        info_.format = SF_FORMAT_RAW | SF_ENDIAN_LITTLE | kRawSubtypes[raw.bits / 8 - 1];
    }
    if (regularFile_) {
        handle_ = sf_open(path.c_str(), SFM_READ, &info_);
    } else {
        // The stream is a member because libsndfile calls back into it on reads for as long as the
        // handle is open.
        stream_ = std::make_unique<StreamInput>(descriptor, !standardInput);
        handle_ = sf_open_virtual(stream_->io(), SFM_READ, &info_, stream_.get());
    }
    if (handle_ == nullptr) {
        // There is no handle to ask after a failed open; with a null one sf_strerror reports the
        // error of that last open.
        error = "cannot read " + shownName + " as audio: " + sf_strerror(nullptr);
        // This test has to come before close(), which sets regularFile_ to false.
        if (!regularFile_)
            error += " (from a pipe the tool reads what libsndfile reads without seeking: "
                     "WAV, FLAC, Ogg, AIFF, AU, CAF; headerless PCM with --type raw)";
        close();
        return false;
    }
    if (regularFile_) {
        promisedFrames_ = info_.frames;
        // The larger count wins. If a WAV was cut off so that libsndfile counts 30000 frames while
        // its header speaks of 48000, the promise is 48000 and the shortfall can be noticed later.
        // For a stream the promise stays 0.
        if ((info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV)
            promisedFrames_ = std::max<int64_t>(promisedFrames_, wavHeaderFrames(path));
    }
    return true;
}

bool SoundFile::streamFailed() const { return stream_ && stream_->failed(); }

// The handle goes first, since sf_close may still call into the stream. A second call does nothing
// more, because the handle is null by then. info_ keeps its last values until the next open.
void SoundFile::close() {
    if (handle_ != nullptr) sf_close(handle_);
    handle_ = nullptr;
    stream_.reset();
    regularFile_ = false;
    promisedFrames_ = 0;
}

bool holdsFloatSamples(int format) {
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

std::string describeFormat(int format) {
    return formatName(SFC_GET_FORMAT_INFO, format & SF_FORMAT_TYPEMASK) + ", " +
           formatName(SFC_GET_FORMAT_INFO, format & SF_FORMAT_SUBMASK);
}

// The container bits are masked off, so 16-bit samples give 16 whether they sit in a WAV or a FLAC
// file.
int integerSampleBits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return 8;
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ALAC_16:
            return 16;
        case SF_FORMAT_ALAC_20:
            return 20;
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_ALAC_24:
            return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_ALAC_32:
            return 32;
        default:
            return 0;
    }
}

std::string lowercase(std::string_view text) {
    std::string result(text);
    // std::tolower is undefined for negative values other than EOF, so a byte above 127 must pass
    // through unsigned char first.
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// The comparison is exact: "wav" is known, "WAV" is not.
bool isKnownType(std::string_view name) { return findNamedContainer(name) != nullptr; }

std::string knownTypeList() {
    std::string list;
    for (const NamedContainer& entry : kNamedContainers) {
        if (!list.empty()) list += ", ";
        list += entry.name;
    }
    return list;
}

std::string defaultOutputPath(const std::string& input, bool floatOutput,
                              const std::string& outputType) {
    return outputNameFor(input, kOutputSuffix, floatOutput, outputType);
}

bool hasAudioExtension(const std::string& path) {
    const size_t dot = extensionDot(path);
    if (dot == std::string::npos) return false;
    int subtype = 0;
    const int container = containerFor(path, "", subtype);
    // An unknown extension gives -1 and fails the first test. Raw is left out because headerless
    // data has nothing by which libsndfile could recognize it.
    return container > 0 && container != SF_FORMAT_RAW;
}

std::string outputNameFor(const std::string& input, const std::string& suffix,
                          bool floatOutput, const std::string& outputType) {
    const size_t dot = extensionDot(input);
    const std::string stem = dot == std::string::npos ? input : input.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : input.substr(dot);
    if (floatOutput) extension = ".wav";
    // Coming second, the type overrides float's ".wav". With suffix "_x", "a/take.flac" becomes
    // "a/take_x.flac", with float "a/take_x.wav", and with type "caf" "a/take_x.caf" whether float
    // or not.
    if (!outputType.empty()) extension = "." + outputType;
    return stem + suffix + extension;
}

OutputFormat chooseOutputFormat(const OutputRequest& request) {
    OutputFormat result;
    int wantedSubtype = 0;
    const int named = containerFor(request.outputPath, request.outputType, wantedSubtype);
    if (named < 0) {
        result.error = "cannot tell an audio file type from the name '" +
                       request.outputPath.substr(nameStart(request.outputPath)) +
                       "'; end OUTPUT in .wav, .flac, .aiff, .ogg, .opus, .caf, .w64 or another "
                       "type libsndfile writes, or name one with --type";
        return result;
    }
    const int inputMajor = request.inputFormat & SF_FORMAT_TYPEMASK;
    const int inputSubtype = request.inputFormat & SF_FORMAT_SUBMASK;
    // A container the user named is kept; without one, float output goes to WAV and other output
    // stays in the input's container.
    int major = named != 0 ? named : (request.floatOutput ? SF_FORMAT_WAV : inputMajor);
    // A named container that cannot be streamed is an error, since the user asked for it. One
    // merely inherited from the input is replaced by WAV, with a note.
    if (request.streamed && !listed(kStreamableContainers, major)) {
        const std::string name = formatName(SFC_GET_FORMAT_INFO, major);
        if (named != 0) {
            result.error = name + " files are finished by seeking back to their header, which "
                           "a pipe or a device cannot do; write wav, flac, au, ogg, opus, mp3 "
                           "or raw there (--type)";
            return result;
        }
        result.note = name + " files cannot be written in one pass; writing WAV";
        major = SF_FORMAT_WAV;
    }
    // The ".opus" name at 44100 Hz, for instance, ends here with advice instead of failing in the
    // encoder.
    if (wantedSubtype == SF_FORMAT_OPUS && !listed(kOpusRates, request.sampleRate)) {
        result.error = "Opus codes only at 8000, 12000, 16000, 24000 and 48000 Hz, not at " +
                       std::to_string(request.sampleRate) +
                       " Hz; resample the input first or choose another type";
        return result;
    }
    // The input's byte order carries over only within the same container. The comparison comes
    // after the switch to WAV above, so a replaced container starts from its default order.
    const int endian =
        major == inputMajor ? request.inputFormat & SF_FORMAT_ENDMASK : 0;
    // A WAV to a pipe carries only what its plain header can describe.
    auto fits = [&](int subtype) {
        // 0 means the same here as from combine: this sample type will not do, try another.
        if (request.streamed && major == SF_FORMAT_WAV &&
            !listed(kStreamableWavSubtypes, subtype))
            return 0;
        return combine(major, subtype, endian, request.sampleRate);
    };

    // Float output has no fallback: a container that cannot hold it is an error, not a reason to
    // write another sample type.
    if (request.floatOutput) {
        result.format = fits(SF_FORMAT_FLOAT);
        if (result.format == 0)
            result.error = "--float: " + formatName(SFC_GET_FORMAT_INFO, major) +
                           " files cannot hold float samples; name OUTPUT .wav, .aiff, "
                           ".caf or .w64";
        return result;
    }
    if (wantedSubtype != 0) {
        // A type implied by the name goes before the input's; if it does not fit, the search
        // carries on below.
        result.format = fits(wantedSubtype);
        if (result.format != 0) return result;
    }
    result.format = fits(inputSubtype);
    if (result.format != 0) return result;
    // The first that fits wins. Float samples bound for FLAC become 24-bit PCM; 16-bit PCM bound
    // for Ogg passes over the PCM and float entries and becomes Vorbis.
    for (const int subtype : kFallbackSubtypes) {
        result.format = fits(subtype);
        if (result.format == 0) continue;
        // The note may already tell of the switch to WAV, so the second message is joined to it.
        if (!result.note.empty()) result.note += "; ";
        result.note += formatName(SFC_GET_FORMAT_INFO, major) + " files cannot hold " +
                       formatName(SFC_GET_FORMAT_INFO, inputSubtype) + " samples; writing " +
                       formatName(SFC_GET_FORMAT_INFO, subtype);
        return result;
    }
    result.error = "libsndfile cannot write " + formatName(SFC_GET_FORMAT_INFO, major) +
                   " files at " + std::to_string(request.sampleRate) +
                   " Hz; name OUTPUT .wav, .flac or .aiff";
    return result;
}

}  // namespace corvane::render

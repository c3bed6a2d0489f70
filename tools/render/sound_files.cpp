#include "tools/render/sound_files.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "tools/render/render_options.h"

namespace corvane::render {
namespace {

// Containers by extension where libsndfile's own list is ambiguous or lacks a common
// spelling ("wav" also names NIST and WAVEX there).
struct ExtensionFormat {
    const char* extension;
    int major;
};
constexpr ExtensionFormat kPreferredContainers[] = {
    {"wav", SF_FORMAT_WAV},   {"wave", SF_FORMAT_WAV}, {"aif", SF_FORMAT_AIFF},
    {"aiff", SF_FORMAT_AIFF}, {"aifc", SF_FORMAT_AIFF}, {"au", SF_FORMAT_AU},
    {"snd", SF_FORMAT_AU},    {"caf", SF_FORMAT_CAF},  {"flac", SF_FORMAT_FLAC},
    {"ogg", SF_FORMAT_OGG},   {"oga", SF_FORMAT_OGG},  {"opus", SF_FORMAT_OGG},
    {"w64", SF_FORMAT_W64},   {"rf64", SF_FORMAT_RF64}, {"mp3", SF_FORMAT_MPEG},
};

// Sample types to fall back on, in order, when the input's does not fit the container.
constexpr int kFallbackSubtypes[] = {
    SF_FORMAT_PCM_24, SF_FORMAT_PCM_16, SF_FORMAT_FLOAT, SF_FORMAT_VORBIS,
    SF_FORMAT_OPUS,   SF_FORMAT_MPEG_LAYER_III,
};

std::string lowercase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Position of the folder part's end (one past the last '/'), 0 without a folder.
size_t nameStart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot in the file name, npos when the name has no extension.
size_t extensionDot(const std::string& path) {
    const size_t start = nameStart(path);
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start || dot + 1 == path.size()) return std::string::npos;
    return dot;
}

// 0 when the name has no extension, -1 when libsndfile knows no container for it.
int containerForExtension(const std::string& path) {
    const size_t dot = extensionDot(path);
    if (dot == std::string::npos) return 0;
    const std::string extension = lowercase(std::string_view(path).substr(dot + 1));
    for (const ExtensionFormat& entry : kPreferredContainers)
        if (extension == entry.extension) return entry.major;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 &&
            info.extension != nullptr && extension == info.extension)
            return info.format & SF_FORMAT_TYPEMASK;
    }
    return -1;
}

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
    info.channels = 2;
    info.format = format;
    return sf_format_check(&info) != 0;
}

// The container with `subtype`, keeping the input's byte order where the container allows
// it; 0 when the pair is not writable.
int combine(int major, int subtype, int endian, int sampleRate) {
    if (formatFits(major | subtype | endian, sampleRate)) return major | subtype | endian;
    if (formatFits(major | subtype, sampleRate)) return major | subtype;
    return 0;
}

}  // namespace

bool SoundFile::openForReading(const std::string& path, std::string& error) {
    close();
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0) {
        error = "cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = "cannot read '" + path + "': it is a folder";
        return false;
    }
    info_ = SF_INFO{};
    handle_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (handle_ == nullptr) {
        error = "cannot read '" + path + "' as audio: " + sf_strerror(nullptr);
        return false;
    }
    return true;
}

void SoundFile::close() {
    if (handle_ != nullptr) sf_close(handle_);
    handle_ = nullptr;
}

bool holdsFloatSamples(int format) {
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

std::string describeFormat(int format) {
    return formatName(SFC_GET_FORMAT_INFO, format & SF_FORMAT_TYPEMASK) + ", " +
           formatName(SFC_GET_FORMAT_INFO, format & SF_FORMAT_SUBMASK);
}

std::string defaultOutputPath(const std::string& input, bool floatOutput) {
    const size_t dot = extensionDot(input);
    const std::string stem = dot == std::string::npos ? input : input.substr(0, dot);
    const std::string extension =
        floatOutput ? ".wav" : (dot == std::string::npos ? "" : input.substr(dot));
    return stem + kOutputSuffix + extension;
}

OutputFormat chooseOutputFormat(int inputFormat, const std::string& outputPath,
                                bool floatOutput, int sampleRate) {
    OutputFormat result;
    const int named = containerForExtension(outputPath);
    if (named < 0) {
        result.error = "cannot tell an audio file type from the name '" +
                       outputPath.substr(nameStart(outputPath)) +
                       "'; end OUTPUT in .wav, .flac, .aiff, .ogg, .caf, .w64 or another "
                       "type libsndfile writes";
        return result;
    }
    const int inputMajor = inputFormat & SF_FORMAT_TYPEMASK;
    const int endian = inputFormat & SF_FORMAT_ENDMASK;

    if (floatOutput) {
        const int major = named != 0 ? named : SF_FORMAT_WAV;
        result.format = combine(major, SF_FORMAT_FLOAT, major == inputMajor ? endian : 0,
                                sampleRate);
        if (result.format == 0)
            result.error = "--float: " + formatName(SFC_GET_FORMAT_INFO, major) +
                           " files cannot hold float samples; name OUTPUT .wav, .aiff, "
                           ".caf or .w64";
        return result;
    }

    const int major = named != 0 ? named : inputMajor;
    const int inputSubtype = inputFormat & SF_FORMAT_SUBMASK;
    result.format = combine(major, inputSubtype, major == inputMajor ? endian : 0, sampleRate);
    if (result.format != 0) return result;
    for (const int subtype : kFallbackSubtypes) {
        result.format = combine(major, subtype, 0, sampleRate);
        if (result.format == 0) continue;
        result.note = formatName(SFC_GET_FORMAT_INFO, major) + " files cannot hold " +
                      formatName(SFC_GET_FORMAT_INFO, inputSubtype) + " samples; writing " +
                      formatName(SFC_GET_FORMAT_INFO, subtype);
        return result;
    }
    result.error = "libsndfile cannot write " + formatName(SFC_GET_FORMAT_INFO, major) +
                   " files at " + std::to_string(sampleRate) +
                   " Hz; name OUTPUT .wav, .flac or .aiff";
    return result;
}

}  // namespace corvane::render

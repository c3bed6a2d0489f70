#pragma once
// Support for the render tool's tests: running the built tool as a separate program, a
// scratch folder per test, and sound files written and read back through libsndfile.

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace corvane::render_test {

namespace fs = std::filesystem;

inline constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
inline constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// The tool's exit statuses besides 0.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct ToolRun {
    int exitCode = -1;  // 128 + signal number when the tool was killed
    std::string out;    // what it wrote to stdout
    std::string err;    // what it wrote to stderr
};

struct RunSettings {
    fs::path workingFolder = {};   // empty: the test's own
    uint64_t fileSizeLimit = 0;    // bytes per file (RLIMIT_FSIZE); 0: none
    std::string standardInput = "/dev/null";  // the file the tool reads as stdin
    bool unprivileged = false;     // run as the user "nobody" (only when the test is root)
};

// Runs the render tool with `arguments` (stdout and stderr captured).
ToolRun runTool(const std::vector<std::string>& arguments, const RunSettings& settings = {});

// Runs a shell command line with CORVANE_RENDER set to the tool's path, for pipelines such
// as "$CORVANE_RENDER" in.wav - | sox -t wav - -n stats. `out` is the pipeline's stdout.
ToolRun runShell(const std::string& command, const RunSettings& settings = {});

// How long a test waits for any program it started (the tool, a shell, a helper) to end. One
// still running then is killed, with everything it started, and the test fails saying so.
inline constexpr int kProgramLimitSeconds = 120;

// A program (its full path first) running in the background in a process group of its own:
// the tool while a test signals it, or a helper that holds the other end of a FIFO, so that a
// part that may block forever blocks only that process. The destructor kills what is left.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& words, const RunSettings& settings = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void signal(int signalNumber) const;
    // Waits for the program to end (at most kProgramLimitSeconds); 128 + signal number when a
    // signal ended it.
    ToolRun wait();

private:
    std::string program_;
    int pid_ = -1;
    fs::path captures_;
};

// The tool running in the background, for tests that signal it while it works.
class RunningTool : public RunningProgram {
public:
    RunningTool(const std::vector<std::string>& arguments, const RunSettings& settings = {});
};

// True when the tests run as root (owners can be given away, devices made).
bool runningAsRoot();

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    // Names of the entries (hidden ones included) of the folder or one of its subfolders.
    std::set<std::string> names(const std::string& subfolder = "") const;

private:
    fs::path path_;
};

struct Sound {
    int format = 0;  // libsndfile format word; 0 when a file could not be read
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, full scale +-1.0

    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Text fields of a sound file by libsndfile's SF_STR_* kind (title, artist...).
using SoundTags = std::map<int, std::string>;

// Writes with libsndfile's clipping on, so that a sample of k / 32768 becomes the 16-bit
// integer k exactly, and with `tags` as the file's text fields. Reports a test failure when
// the file cannot be written.
void writeSound(const std::string& path, const Sound& sound, const SoundTags& tags = {});

// Reads a whole file as floats; format 0 (and a test failure) when it cannot be read.
Sound readSound(const std::string& path);

// Reads a whole file as 16-bit integers, or as left-justified 32-bit ones.
std::vector<int16_t> readShorts(const std::string& path);
std::vector<int32_t> readInts(const std::string& path);

// Writes `text` as the whole file.
void writeText(const std::string& path, const std::string& text);

// The file's bytes, for checking that it did not change.
std::string fileBytes(const std::string& path);

// A fixed-seed test signal of noise bursts and clicks, peak below full scale; with
// `quantize16` every sample is a multiple of 1 / 32768.
std::vector<float> testSignal(int64_t frames, int channels, uint32_t seed, bool quantize16);

// `channels` channels of `seconds` of the test signal.
Sound makeSound(int format, int rate, int channels, double seconds, uint32_t seed = 1);

}  // namespace corvane::render_test

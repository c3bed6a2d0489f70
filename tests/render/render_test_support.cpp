/*
 * Starts programs as child processes and gathers their exit status and output, and writes and
 * reads back the sound files that serve as their input and output. A run is a pair of steps:
 * launch forks the child with its output going to files in a fresh captures folder, and collect
 * waits, reads those files and deletes the folder. runTool and runShell do both at once, while
 * RunningProgram starts the child in its constructor and collects in wait. Problems met by the
 * helpers are mostly recorded as test failures with an empty result returned, so a caller goes on
 * unless it checks.
 */
#include "tests/render/render_test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/child_process_end.h"
#include "tests/support/lcg.h"

namespace corvane::render_test {
namespace {

// mkdtemp replaces the X's inside `pattern`, which therefore ends up holding the real name. The
// folder is created open to its owner alone. On failure the path is empty.
fs::path makeTemporaryFolder(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
        return {};
    }
    return pattern;
}

// A file that cannot be opened reads as an empty string, with no test failure.
std::string readText(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

constexpr uid_t kNobody = 65534;

// Starts `words` (a program and its arguments) with stdout and stderr going to files in
// `captures`, in a process group of its own (so that what it starts can be ended with it);
// returns the child's process id.
int launch(std::vector<std::string> words, const RunSettings& settings, const fs::path& captures,
           const std::vector<std::string>& environment = {}) {
    const std::string outPath = (captures / "stdout").string();
    const std::string errPath = (captures / "stderr").string();
    const std::string folder = settings.workingFolder.string();
    const bool dropPrivileges = settings.unprivileged && ::geteuid() == 0;

    // Everything the child needs is prepared before fork.
    std::vector<char*> argv;
    // These pointers refer to the characters of `words`, so the vector and its strings must stay
    // unchanged until the fork.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable) envp.push_back(*variable);
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        // The folder is entered before standardInput is opened, so a relative input path is taken
        // from the working folder. The child leaves by _exit, which skips the exit handlers and
        // buffered output inherited from the test process. Status 126 marks a failed setup and 127
        // a failed execve.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
        const int in = ::open(settings.standardInput.c_str(), O_RDONLY);
        // Opened while the child still has its first identity, so a child that then becomes
        // another user needs no right to write in `captures`.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (settings.fileSizeLimit > 0) {
            // Ignored so that the limit shows as a write error rather than a kill.
            ::signal(SIGXFSZ, SIG_IGN);
            // The limit covers each file the program writes, its captured stdout and stderr
            // included. It survives execve, as does the ignored signal.
            const rlimit limit{settings.fileSizeLimit, settings.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Groups go first and the user last, because after setuid the process may no longer change
        // its groups. Any failure ends the child, so the program never runs with root's rights by
        // accident.
        if (dropPrivileges &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (child < 0) ADD_FAILURE() << "fork failed";
    if (child > 0) ::setpgid(child, child);  // also here, so it holds before either goes on
    return child;
}

// Waits for `child` at most kProgramLimitSeconds; a child still running then is killed and the
// test fails. Either way whatever is left of its process group (a helper a shell started in
// the background) is killed, so nothing a test started outlives it.
ToolRun collect(int child, const fs::path& captures, const std::string& program) {
    ToolRun run;
    // The fork failure is already recorded; the default exit code of -1 cannot be confused with a
    // real status.
    if (child < 0) return run;
    const test::ChildEnd end =
        test::endChildWithin(child, std::chrono::seconds(kProgramLimitSeconds));
    if (!end.inTime) {
        ADD_FAILURE() << program << " (process " << child << ") did not end within "
                      << kProgramLimitSeconds << " s; killed";
    }
    const int status = end.status;
    // Follows the shell's convention: a normal exit with 2 gives 2, an end by SIGKILL (9) gives
    // 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The output must be read before the folder goes, so a launch can be collected only once.
    run.out = readText(captures / "stdout");
    run.err = readText(captures / "stderr");
    std::error_code ignored;
    fs::remove_all(captures, ignored);
    return run;
}

}  // namespace

bool runningAsRoot() { return ::geteuid() == 0; }

ToolRun runTool(const std::vector<std::string>& arguments, const RunSettings& settings) {
    const fs::path captures = makeTemporaryFolder("corvane-render-capture-");
    std::vector<std::string> words{CORVANE_RENDER_TOOL};
    if (settings.unprivileged && ::geteuid() == 0) {
        // The build folder may be closed to other users (a checkout in a private temporary
        // folder): the unprivileged user runs a copy that it can reach.
        const fs::path copy = captures / "corvane_render";
        std::error_code copyFailed, openFailed;
        fs::copy_file(CORVANE_RENDER_TOOL, copy, copyFailed);
        // Other users need read and execute rights on the folder to reach the copy, but get no
        // right to write in it.
        fs::permissions(captures, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec,
                        openFailed);
        if (copyFailed || openFailed)
            ADD_FAILURE() << "cannot give another user a copy of the tool: "
                          << (copyFailed ? copyFailed : openFailed).message();
        words[0] = copy.string();
    }
    words.insert(words.end(), arguments.begin(), arguments.end());
    return collect(launch(words, settings, captures), captures, words[0]);
}

// The exit code is the shell's, so for a pipeline it is that of the last command: with `tool |
// cat` a failure of the tool shows only in the captured stderr.
ToolRun runShell(const std::string& command, const RunSettings& settings) {
    const fs::path captures = makeTemporaryFolder("corvane-render-capture-");
    return collect(launch({"/bin/sh", "-c", command}, settings, captures,
                          {std::string("CORVANE_RENDER=") + CORVANE_RENDER_TOOL}),
                   captures, "/bin/sh -c " + command);
}

// An empty `words` throws from at(0) before a folder or process exists.
RunningProgram::RunningProgram(const std::vector<std::string>& words,
                               const RunSettings& settings)
    : program_(words.at(0)), captures_(makeTemporaryFolder("corvane-render-capture-")) {
    pid_ = launch(words, settings, captures_);
}

RunningProgram::~RunningProgram() {
    // The negative id addresses the whole process group. Killing comes before waiting, which could
    // otherwise last the full time limit. After wait() pid_ is -1, and without the check -pid_
    // would name process 1.
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        wait();
    }
}

// Reaches the program alone, not its group, and does nothing once wait() has been called.
void RunningProgram::signal(int signalNumber) const {
    if (pid_ > 0) ::kill(pid_, signalNumber);
}

ToolRun RunningProgram::wait() {
    const int child = pid_;
    // Cleared first, so that neither signal() nor the destructor uses an id the system may have
    // given to another process. A second wait() returns a ToolRun with exit code -1.
    pid_ = -1;
    return collect(child, captures_, program_);
}

namespace {

std::vector<std::string> toolWords(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{CORVANE_RENDER_TOOL};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

}  // namespace

RunningTool::RunningTool(const std::vector<std::string>& arguments, const RunSettings& settings)
    : RunningProgram(toolWords(arguments), settings) {}

ScratchFolder::ScratchFolder() : path_(makeTemporaryFolder("corvane-render-test-")) {}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// Lists one level only. A subfolder that cannot be opened gives an empty set, the same as an empty
// one.
std::set<std::string> ScratchFolder::names(const std::string& subfolder) const {
    std::set<std::string> result;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_ / subfolder, ignored))
        result.insert(entry.path().filename().string());
    return result;
}

void writeSound(const std::string& path, const Sound& sound, const SoundTags& tags) {
    SF_INFO info{};
    info.samplerate = sound.rate;
    info.channels = sound.channels;
    info.format = sound.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot write " << path << ": " << sf_strerror(nullptr);
        return;
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Before the samples: some containers (FLAC, Ogg) write their text fields at the start.
    for (const auto& [kind, text] : tags) sf_set_string(file, kind, text.c_str());
    // Counted in frames, not samples: 8820 stereo frames are 17640 floats.
    const sf_count_t frames = sound.frames();
    EXPECT_EQ(sf_writef_float(file, sound.samples.data(), frames), frames) << path;
    sf_close(file);
}

Sound readSound(const std::string& path) {
    Sound sound;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return sound;
    }
    sound.format = info.format;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    sound.samples.resize(static_cast<size_t>(info.frames * info.channels));
    // A short read fails the test but still returns the sound, with zeros after the samples that
    // were read.
    EXPECT_EQ(sf_readf_float(file, sound.samples.data(), info.frames), info.frames) << path;
    sf_close(file);
    return sound;
}

namespace {

// `Sample` must be the type that `reader` fills, and `reader` must count in frames.
template <typename Sample, typename Reader>
std::vector<Sample> readSamples(const std::string& path, Reader reader) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return {};
    }
    std::vector<Sample> samples(static_cast<size_t>(info.frames * info.channels));
    EXPECT_EQ(reader(file, samples.data(), info.frames), info.frames) << path;
    sf_close(file);
    return samples;
}

}  // namespace

std::vector<int16_t> readShorts(const std::string& path) {
    return readSamples<int16_t>(path, sf_readf_short);
}

// The 16-bit sample 1 comes back as 65536.
std::vector<int32_t> readInts(const std::string& path) {
    return readSamples<int32_t>(path, sf_readf_int);
}

std::string fileBytes(const std::string& path) { return readText(path); }

void writeText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<float> testSignal(int64_t frames, int channels, uint32_t seed, bool quantize16) {
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    // The product wraps at 32 bits; as the multiplier is odd, different seeds give different
    // starting values, and seed 0 gives 1.
    test::Lcg random(seed * 2654435761u + 1u);
    auto noise = [&random] {
        // Taking the 32 bits as signed and dividing by 2^31 gives values from -1 to 1.
        return static_cast<float>(static_cast<int32_t>(random.next())) / 2147483648.0f;
    };
    for (int64_t frame = 0; frame < frames; ++frame) {
        // Noise bursts of 0.1 s every 0.25 s (at 44100 Hz), clicks in between.
        const int64_t phase = frame % 11025;
        for (int channel = 0; channel < channels; ++channel) {
            // Each channel draws its own value, so channels differ, and changing the channel count
            // changes the noise in all of them.
            float x = phase < 4410 ? 0.4f * noise() : 0.0f;
            // One-frame clicks in the silent stretch, at phase 7000 for channel 0 and 7050 for
            // channel 1, so a swap or mix of channels is visible.
            if (phase == 7000 + 50 * channel) x = 0.8f;
            // Rounds to the 16-bit grid: 0.8 * 32768 is 26214.4, which becomes 26214 / 32768.
            if (quantize16) x = std::nearbyint(x * 32768.0f) / 32768.0f;
            samples[static_cast<size_t>(frame * channels + channel)] = x;
        }
    }
    return samples;
}

Sound makeSound(int format, int rate, int channels, double seconds, uint32_t seed) {
    Sound sound;
    sound.format = format;
    sound.rate = rate;
    sound.channels = channels;
    // The mask removes the container bits and leaves the encoding. Encodings other than float and
    // double get samples on the 16-bit grid.
    const bool floats = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT ||
                        (format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE;
    // The frame count is cut to a whole number: 0.2 s at 44100 Hz is 8820 frames, enough for one
    // burst and, in stereo, both clicks.
    sound.samples = testSignal(static_cast<int64_t>(seconds * rate), channels, seed, !floats);
    return sound;
}

}  // namespace corvane::render_test

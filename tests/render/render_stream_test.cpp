// Where the render tool reads from and writes to: existing files (their mode, owner, links),
// FIFOs, devices, standard input and output, and what a signal leaves behind. Each output is
// checked against the same render to a new regular file.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <thread>

#include "tests/render/render_test_support.h"

namespace corvane::render_test {
namespace {

uint32_t little32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

// The input every test renders, and what rendering it to a new WAV file gives.
struct Rendered {
    ScratchFolder folder;
    std::string input = folder / "in.wav";
    Sound expected;

    Rendered() {
        writeSound(input, makeSound(kWav16, 44100, 2, 0.3));
        const ToolRun run = runTool({input, folder / "reference.wav"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        expected = readSound(folder / "reference.wav");
    }
};

// Reads bytes that came through a pipe as a sound file (a WAV of unknown length included:
// from a regular file libsndfile takes the real length).
Sound soundFromBytes(const ScratchFolder& folder, const std::string& bytes,
                     const std::string& name) {
    writeText(folder / name, bytes);
    return readSound(folder / name);
}

bool holdsFloats(int format) { return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT; }

// ---- regular files and links

struct ExistingOutputCase {
    const char* name;
    mode_t mode;
    bool giveToNobody;  // as root: the existing file belongs to another user
    bool throughSymlink;
    friend std::ostream& operator<<(std::ostream& stream, const ExistingOutputCase& c) {
        return stream << c.name;
    }
};

class RenderReplacesExistingFile : public ::testing::TestWithParam<ExistingOutputCase> {};

// An existing file is replaced whole and keeps its mode (and, for root, its owner and group);
// a symbolic link stays a link and its target is replaced.
TEST_P(RenderReplacesExistingFile, KeepingModeOwnerAndLinks) {
    const ExistingOutputCase& c = GetParam();
    if (c.giveToNobody && !runningAsRoot()) GTEST_SKIP() << "needs root to give a file away";
    Rendered rendered;
    const std::string target = rendered.folder / "target.wav";
    writeText(target, "old content");
    ::chmod(target.c_str(), c.mode);
    if (c.giveToNobody) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    std::string output = target;
    if (c.throughSymlink) {
        output = rendered.folder / "link.wav";
        fs::create_symlink("target.wav", output);
    }
    struct stat before{};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);

    const ToolRun run = runTool({rendered.input, output});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct stat after{};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_TRUE(readSound(target).samples == rendered.expected.samples);
    if (c.throughSymlink) {
        EXPECT_TRUE(fs::is_symlink(output));
        EXPECT_EQ(fs::read_symlink(output), "target.wav");
    }
    EXPECT_EQ(rendered.folder.names().size(), c.throughSymlink ? 4u : 3u) << "no leftovers";
}

INSTANTIATE_TEST_SUITE_P(
    Files, RenderReplacesExistingFile,
    ::testing::Values(ExistingOutputCase{"private_0600", 0600, false, false},
                      ExistingOutputCase{"group_writable_0664", 0664, false, false},
                      ExistingOutputCase{"owned_by_another_user", 0640, true, false},
                      ExistingOutputCase{"through_a_symlink", 0644, false, true},
                      ExistingOutputCase{"through_a_symlink_0600", 0600, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A file the user may not write is refused, as cp refuses it, and stays as it was. (Root may
// write any file; the tool then runs as an ordinary user.)
TEST(RenderTool, RefusesAFileTheUserMayNotWrite) {
    Rendered rendered;
    ::chmod(rendered.folder.path().c_str(), 0777);
    const std::string output = rendered.folder / "read-only.wav";
    writeText(output, "old content");
    ::chmod(output.c_str(), 0444);
    const std::set<std::string> before = rendered.folder.names();

    const ToolRun run = runTool({rendered.input, output}, {.unprivileged = true});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(contains(run.err, "Permission denied")) << run.err;
    EXPECT_TRUE(contains(run.err, "read-only.wav")) << run.err;
    EXPECT_EQ(fileBytes(output), "old content");
    EXPECT_EQ(rendered.folder.names(), before);
}

// A hard-linked file: the name given gets the render, the other names keep the old content
// (the render replaces the file instead of writing into it), and the tool says so.
TEST(RenderTool, NotesThatOtherHardLinksKeepTheOldContent) {
    Rendered rendered;
    const std::string output = rendered.folder / "out.wav";
    writeText(output, "old content");
    fs::create_hard_link(output, rendered.folder.path() / "other.wav");
    const ToolRun run = runTool({rendered.input, output});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.err, "1 other name")) << run.err;
    EXPECT_TRUE(readSound(output).samples == rendered.expected.samples);
    EXPECT_EQ(fileBytes(rendered.folder / "other.wav"), "old content");
}

TEST(RenderTool, RefusesASymlinkToNothing) {
    Rendered rendered;
    fs::create_symlink("missing.wav", rendered.folder.path() / "dangling.wav");
    const ToolRun run = runTool({rendered.input, rendered.folder / "dangling.wav"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(contains(run.err, "symbolic link to a missing file")) << run.err;
    EXPECT_FALSE(fs::exists(rendered.folder.path() / "missing.wav"));
}

// ---- streams out: FIFOs, devices, standard output

// Collects everything written into a FIFO, in a process of its own (cat): if the tool never
// opens the FIFO, only that process waits, and the test ends it.
class FifoReader {
public:
    explicit FifoReader(const std::string& path) : cat_({"/bin/cat", path}) {}
    std::string bytes() { return cat_.wait().out; }

private:
    RunningProgram cat_;
};

// A WAV into a FIFO goes straight through with a header of unknown length, as sox writes
// it; the FIFO stays a FIFO and carries the same samples as a file would.
TEST(RenderTool, WritesAWavStraightIntoAFifo) {
    Rendered rendered;
    const std::string fifo = rendered.folder / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    FifoReader reader(fifo);
    const ToolRun run = runTool({rendered.input, fifo});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = reader.bytes();
    EXPECT_TRUE(fs::is_fifo(fifo));
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(little32(bytes, 40), 0x7FFFF000u) << "the data size sox writes when it cannot know";
    EXPECT_EQ(bytes.size(), 44u + 4u * rendered.expected.frames());
    EXPECT_TRUE(soundFromBytes(rendered.folder, bytes, "copy.wav").samples ==
                rendered.expected.samples);
}

// A character device is written, never replaced. (The device is a private /dev/null made in
// the test's folder, so a fault cannot touch the system's.)
TEST(RenderTool, WritesIntoACharacterDeviceWithoutReplacingIt) {
    if (!runningAsRoot()) GTEST_SKIP() << "needs root to make a device node";
    Rendered rendered;
    const std::string device = rendered.folder / "null.wav";
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    const ToolRun run = runTool({rendered.input, device});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct stat status{};
    ASSERT_EQ(::lstat(device.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(rendered.folder.names().size(), 3u) << "no temporary file left";
}

struct StdoutCase {
    const char* name;
    std::vector<std::string> options;
    int expectedFormat;  // 0: headerless, checked by size
    friend std::ostream& operator<<(std::ostream& stream, const StdoutCase& c) {
        return stream << c.name;
    }
};

class RenderToStandardOutput : public ::testing::TestWithParam<StdoutCase> {};

// "-" writes standard output in the input's container or the one --type names; the reports
// go to stderr, so stdout holds the audio alone.
TEST_P(RenderToStandardOutput, CarriesTheSameSamplesAsAFile) {
    const StdoutCase& c = GetParam();
    Rendered rendered;
    std::vector<std::string> arguments{rendered.input, "-"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = runTool(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.err, "wrote standard output")) << run.err;
    EXPECT_FALSE(fs::exists(rendered.folder.path() / "-"));
    if (c.expectedFormat == 0) {
        EXPECT_EQ(run.out.size(), 4u * rendered.expected.frames());
        return;
    }
    const Sound sound = soundFromBytes(rendered.folder, run.out, "copy");
    EXPECT_EQ(sound.format, c.expectedFormat);
    if (holdsFloats(c.expectedFormat)) {
        // Against the same float render into a file.
        const std::string file = rendered.folder / "float.wav";
        ASSERT_EQ(runTool({rendered.input, file, "--float"}).exitCode, 0);
        EXPECT_TRUE(sound.samples == readSound(file).samples);
    } else {
        EXPECT_TRUE(sound.samples == rendered.expected.samples);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, RenderToStandardOutput,
    ::testing::Values(
        StdoutCase{"input_container", {}, kWav16},
        StdoutCase{"type_flac", {"--type", "flac"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        StdoutCase{"type_au", {"--type=au"}, SF_FORMAT_AU | SF_FORMAT_PCM_16},
        StdoutCase{"type_raw", {"--type", "raw"}, 0},
        StdoutCase{"float_wav", {"--float"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT}),
    [](const auto& info) { return std::string(info.param.name); });

// A container finished by seeking back cannot go to a pipe: refused, naming what can.
TEST(RenderTool, RefusesAContainerThatNeedsSeekingForAPipe) {
    Rendered rendered;
    const ToolRun run = runTool({rendered.input, "-", "--type", "aiff"});
    EXPECT_EQ(run.exitCode, kExitUsage);
    EXPECT_TRUE(contains(run.err, "seeking back")) << run.err;
    EXPECT_TRUE(contains(run.err, "wav, flac")) << run.err;
    EXPECT_EQ(run.out, "");
}

// ---- streams in

struct PipedInputCase {
    const char* name;
    int format;  // what the piped file is written as
    const char* options;
    friend std::ostream& operator<<(std::ostream& stream, const PipedInputCase& c) {
        return stream << c.name;
    }
};

class RenderFromAPipe : public ::testing::TestWithParam<PipedInputCase> {};

// Standard input from a pipe, in every container libsndfile reads without seeking (FLAC
// needs the tool's own buffering), and headerless PCM with --type raw: the output equals
// the render of the same samples from a file.
TEST_P(RenderFromAPipe, GivesTheSameOutputAsTheFile) {
    const PipedInputCase& c = GetParam();
    Rendered rendered;
    const std::string piped = rendered.folder / "piped";
    writeSound(piped, Sound{c.format, 44100, 2, readSound(rendered.input).samples});
    const ToolRun run = runShell("cat '" + piped + "' | \"$CORVANE_RENDER\" " + c.options +
                                 " - '" + (rendered.folder / "out.wav") + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "unknown length")) << run.out;
    EXPECT_TRUE(readSound(rendered.folder / "out.wav").samples == rendered.expected.samples);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, RenderFromAPipe,
    ::testing::Values(
        PipedInputCase{"wav", kWav16, ""},
        PipedInputCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ""},
        PipedInputCase{"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, ""},
        PipedInputCase{"caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, ""},
        PipedInputCase{"au", SF_FORMAT_AU | SF_FORMAT_PCM_16, ""},
        PipedInputCase{"w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, ""},
        PipedInputCase{"raw", SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE,
                       "--type raw --rate 44100 --channels 2 --bits 16"}),
    [](const auto& info) { return std::string(info.param.name); });

// A streamed WAV whose header holds the placeholder length (as sox and this tool write it to
// a pipe) renders to its real end, with no length made up from the header.
TEST(RenderTool, ReadsAStreamedWavOfUnknownLength) {
    Rendered rendered;
    const ToolRun toPipe = runTool({rendered.input, "-", "--room", "0"});
    ASSERT_EQ(toPipe.exitCode, 0) << toPipe.err;
    writeText(rendered.folder / "streamed.wav", toPipe.out);
    const ToolRun run = runShell("cat '" + (rendered.folder / "streamed.wav") +
                                 "' | \"$CORVANE_RENDER\" - '" + (rendered.folder / "out.wav") +
                                 "' --room 0");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "unknown length")) << run.out;
    EXPECT_FALSE(contains(run.err, "warning")) << run.err;
    EXPECT_EQ(readShorts(rendered.folder / "out.wav"), readShorts(rendered.input));
}

// Without OUTPUT, a name is made up only beside a regular file: not for standard input, not
// in /dev for /dev/stdin (even when it is a file redirected to the tool).
TEST(RenderTool, NeedsOutputForAStreamInput) {
    Rendered rendered;
    for (const char* input : {"-", "/dev/stdin"}) {
        const ToolRun run = runTool({input}, {.standardInput = rendered.input});
        EXPECT_EQ(run.exitCode, kExitUsage) << input;
        EXPECT_TRUE(contains(run.err, "give OUTPUT")) << run.err;
    }
    const ToolRun piped = runShell("cat '" + rendered.input + "' | \"$CORVANE_RENDER\" /dev/stdin");
    EXPECT_EQ(piped.exitCode, kExitUsage);
    EXPECT_FALSE(fs::exists("/dev/stdin-room"));
}

// The two pipelines of the README, end to end with sox.
TEST(RenderTool, WorksInPipelinesWithSox) {
    Rendered rendered;
    const std::string flac = rendered.folder / "in.flac";
    writeSound(flac, Sound{SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                           readSound(rendered.input).samples});

    const ToolRun toSox =
        runShell("\"$CORVANE_RENDER\" '" + rendered.input + "' - | sox -t wav - -n stats 2>&1");
    ASSERT_EQ(toSox.exitCode, 0) << toSox.err;
    EXPECT_TRUE(contains(toSox.out, "Pk lev dB")) << toSox.out;
    EXPECT_FALSE(contains(toSox.out, "FAIL")) << toSox.out;

    const ToolRun fromCat = runShell("cat '" + flac + "' | \"$CORVANE_RENDER\" - '" +
                                     (rendered.folder / "out.wav") + "'");
    ASSERT_EQ(fromCat.exitCode, 0) << fromCat.err;
    EXPECT_TRUE(readSound(rendered.folder / "out.wav").samples == rendered.expected.samples);
}

// On a terminal (a pseudo-terminal from script(1) here) a long render shows a bar with its
// total; a stream, whose length is unknown, shows the position and the time taken instead.
TEST(RenderTool, ShowsProgressOnATerminal) {
    ScratchFolder folder;
    const std::string input = folder / "long.wav";
    writeSound(input, makeSound(kWav16, 8000, 1, 12.0));
    const std::string inTerminal = "script -qec '\"$CORVANE_RENDER\" ";

    const ToolRun file = runShell(inTerminal + input + " " + (folder / "a.wav") + "' /dev/null");
    ASSERT_EQ(file.exitCode, 0) << file.out;
    EXPECT_TRUE(contains(file.out, "%  ")) << file.out;
    EXPECT_TRUE(contains(file.out, " / 12.0 s")) << file.out;

    const std::string fifo = folder / "stream";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const ToolRun stream = runShell("cat '" + input + "' > '" + fifo + "' & " + inTerminal +
                                    fifo + " " + (folder / "b.wav") + "' /dev/null");
    ASSERT_EQ(stream.exitCode, 0) << stream.out;
    EXPECT_TRUE(contains(stream.out, "s rendered")) << stream.out;
    EXPECT_TRUE(contains(stream.out, "elapsed")) << stream.out;
    EXPECT_FALSE(contains(stream.out, "%")) << stream.out;
}

// ---- signals

class RenderStoppedBySignal : public ::testing::TestWithParam<int> {};

// Stopped mid-render (reading a FIFO that is still open), the tool removes its temporary
// file and dies by the signal, so a shell sees 128 + the signal and a loop stops.
TEST_P(RenderStoppedBySignal, CleansUpAndDiesByTheSignal) {
    const int signalNumber = GetParam();
    ScratchFolder folder;
    const std::string fifo = folder / "in.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string source = folder / "source.wav";
    writeSound(source, makeSound(kWav16, 44100, 2, 0.5));
    // A live stream: the header of unknown length a streaming writer puts there.
    std::string bytes = fileBytes(source);
    bytes.replace(4, 4, std::string("\x24\xF0\xFF\x7F", 4));
    bytes.replace(40, 4, std::string("\x00\xF0\xFF\x7F", 4));
    writeText(source, bytes);
    RunningTool tool({fifo, folder / "out.wav"});
    // The writer, in a process of its own, waits for the tool to open the FIFO, writes the
    // stream and keeps the FIFO open; the test ends it.
    RunningProgram writer({"/bin/sh", "-c", "{ cat \"$0\"; sleep " +
                                                std::to_string(kProgramLimitSeconds) +
                                                "; } > \"$1\"",
                           source, fifo});

    // The temporary output appears once the tool renders.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (folder.names().size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(folder.names().size(), 3u) << "the tool did not start rendering";
    tool.signal(signalNumber);
    const ToolRun run = tool.wait();
    EXPECT_EQ(run.exitCode, 128 + signalNumber) << run.err;
    EXPECT_TRUE(contains(run.err, "interrupted")) << run.err;
    EXPECT_EQ(folder.names(), (std::set<std::string>{"in.wav", "source.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderStoppedBySignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) {
                             return std::string(info.param == SIGINT ? "sigint" : "sigterm");
                         });

}  // namespace
}  // namespace corvane::render_test

// Runs over many files (--output-dir): a small library tree with the files a real one holds
// (tagged stereo, mono, 5.1, a damaged file, a text file, hidden files), the resume rule and
// --overwrite, a stop in the middle of a run, and the command lines that cannot work.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "tests/render/render_test_support.h"

namespace corvane::render_test {
namespace {

using namespace std::chrono_literals;

constexpr int kFlac16 = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

// The regular files under `root`, as paths relative to it, hidden ones included.
std::set<std::string> filesUnder(const fs::path& root) {
    std::set<std::string> files;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
        if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root).string());
    return files;
}

bool anyHidden(const std::set<std::string>& files) {
    for (const std::string& file : files)
        for (const auto& part : fs::path(file))
            if (part.string().front() == '.') return true;
    return false;
}

// A library: stereo FLAC, mono WAV, a 5.1 WAV, a damaged FLAC, a text file and a hidden file.
void writeLibrary(const fs::path& root, bool withDamage) {
    fs::create_directories(root / "album");
    fs::create_directories(root / "film");
    fs::create_directories(root / ".thumbnails");
    writeSound((root / "album" / "01 song.flac").string(), makeSound(kFlac16, 44100, 2, 0.6, 1));
    writeSound((root / "album" / "02 mono.wav").string(), makeSound(kWav16, 44100, 1, 0.4, 2));
    writeSound((root / "film" / "surround.wav").string(), makeSound(kWav16, 48000, 6, 0.5, 3));
    writeText((root / "album" / "cover notes.txt").string(), "not a sound\n");
    writeSound((root / ".thumbnails" / "hidden.wav").string(), makeSound(kWav16, 44100, 2, 0.1));
    if (withDamage) writeText((root / "album" / "03 damaged.flac").string(), "fLaC but no more");
}

const std::set<std::string> kRenderedLibrary = {"album/01 song.flac", "album/02 mono.wav",
                                                "film/surround.wav"};

// Each batch output is byte for byte what a run of the tool on that one file writes.
void expectSameAsSingleRuns(const fs::path& library, const fs::path& outputs,
                            const ScratchFolder& folder) {
    for (const std::string& name : kRenderedLibrary) {
        const std::string single = folder / ("single" + fs::path(name).extension().string());
        const ToolRun run = runTool({(library / name).string(), single});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(fileBytes((outputs / name).string()), fileBytes(single)) << name;
        fs::remove(single);
    }
}

// The tree mirrored, audio rendered, the damaged file failed with its name and the run
// finished, the text file counted as skipped, the hidden folder passed over; exit status 1.
TEST(RenderBatch, RendersALibraryTreeAndReportsEachKindOfFile) {
    ScratchFolder folder;
    const fs::path library = folder.path() / "Music";
    const fs::path outputs = folder.path() / "Headphones";
    writeLibrary(library, true);

    const ToolRun run =
        runTool({"--recursive", library.string(), "--output-dir", outputs.string(), "--jobs", "3"});
    EXPECT_EQ(run.exitCode, kExitFailure) << run.err;
    EXPECT_EQ(filesUnder(outputs), kRenderedLibrary);
    EXPECT_TRUE(contains(run.err, "03 damaged.flac")) << run.err;
    EXPECT_TRUE(contains(run.out, "rendered 3 files")) << run.out;
    EXPECT_TRUE(contains(run.out, "skipped 1 file that is not audio")) << run.out;
    EXPECT_TRUE(contains(run.out, "failed 1 file")) << run.out;
    EXPECT_TRUE(contains(run.out, "folded 1 file of surround to stereo: ITU-R BS.775 downmix"))
        << run.out;
    for (const std::string& name : kRenderedLibrary)
        EXPECT_EQ(readSound((outputs / name).string()).channels, 2) << name;
    expectSameAsSingleRuns(library, outputs, folder);
}

// A run of files that all render ends with status 0, one job or many alike.
TEST(RenderBatch, AllRenderedIsSuccessWithOneJobOrMany) {
    ScratchFolder folder;
    const fs::path library = folder.path() / "Music";
    writeLibrary(library, false);
    for (const char* jobs : {"1", "4"}) {
        const fs::path outputs = folder.path() / (std::string("out") + jobs);
        const ToolRun run = runTool({"-r", "--jobs", jobs, library.string(), "--output-dir",
                                     outputs.string(), "--quiet"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(filesUnder(outputs), kRenderedLibrary) << jobs;
        expectSameAsSingleRuns(library, outputs, folder);
    }
}

// Existing outputs are left alone with a note, so that a stopped run goes on where it
// stopped; --overwrite renders them again. An output folder inside the tree is not walked.
TEST(RenderBatch, LeavesExistingOutputsAloneUnlessOverwrite) {
    ScratchFolder folder;
    const fs::path library = folder.path() / "Music";
    const fs::path outputs = library / "headphones";
    writeLibrary(library, false);
    const std::vector<std::string> command = {"-r", library.string(), "--output-dir",
                                              outputs.string()};
    ASSERT_EQ(runTool(command).exitCode, 0);
    const std::string song = (outputs / "album" / "01 song.flac").string();
    const std::string rendered = fileBytes(song);
    writeText(song, "an older render");
    fs::remove(outputs / "film" / "surround.wav");

    const ToolRun resumed = runTool(command);
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_EQ(fileBytes(song), "an older render");
    EXPECT_TRUE(fs::exists(outputs / "film" / "surround.wav"));
    EXPECT_TRUE(contains(resumed.out, "rendered 1 file")) << resumed.out;
    EXPECT_TRUE(contains(resumed.out, "skipped 2 files whose output exists")) << resumed.out;
    EXPECT_TRUE(contains(resumed.err, "01 song.flac")) << resumed.err;
    EXPECT_TRUE(contains(resumed.err, "--overwrite")) << resumed.err;

    std::vector<std::string> overwrite = command;
    overwrite.push_back("--overwrite");
    const ToolRun again = runTool(overwrite);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(contains(again.out, "rendered 3 files")) << again.out;
    EXPECT_EQ(fileBytes(song), rendered);
    EXPECT_EQ(filesUnder(outputs), kRenderedLibrary) << "the outputs were not rendered again";
}

// Inputs named one by one go to the output folder under their own names; a second input of
// the same name fails instead of replacing the first one's output, and one that is missing
// fails with its name; the others are rendered.
TEST(RenderBatch, NamedInputsAndTheirClashes) {
    ScratchFolder folder;
    fs::create_directories(folder.path() / "a");
    fs::create_directories(folder.path() / "b");
    writeSound(folder / "a/take.wav", makeSound(kWav16, 44100, 2, 0.3, 4));
    writeSound(folder / "b/take.wav", makeSound(kWav16, 44100, 2, 0.3, 5));
    writeSound(folder / "b/other.wav", makeSound(kWav16, 44100, 2, 0.3, 6));
    const ToolRun run = runTool({folder / "a/take.wav", folder / "b/take.wav",
                                 folder / "b/other.wav", folder / "missing.wav",
                                 "--output-dir", folder / "out", "--float"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_EQ(folder.names("out"), (std::set<std::string>{"take.wav", "other.wav"}));
    EXPECT_TRUE(contains(run.err, "renders to the same output")) << run.err;
    EXPECT_TRUE(contains(run.err, "missing.wav")) << run.err;
    EXPECT_TRUE(contains(run.out, "rendered 2 files")) << run.out;
    EXPECT_TRUE(contains(run.out, "failed 2 files")) << run.out;
    EXPECT_EQ(readSound(folder / "out/take.wav").format, kWavFloat);
}

// --help documents the options of many files and of surround sources.
TEST(RenderBatch, HelpDocumentsTheOptionsOfManyFilesAndSurround) {
    const ToolRun run = runTool({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    for (const char* part :
         {"INPUT... --output-dir DIR", "--output-dir DIR", "-r, --recursive", "--jobs N",
          "--overwrite", "--downmix MODE", "--lfe GAIN", "ITU-R", "does not clip", "tags"})
        EXPECT_TRUE(contains(run.out, part)) << part;
}

// A file that cannot be written whole (the disk full, here a limit on the size of a file)
// fails with its name and the reason, leaves nothing behind, and the run goes on.
TEST(RenderBatch, AFileThatCannotBeWrittenFailsAloneAndTheRunGoesOn) {
    ScratchFolder folder;
    fs::create_directories(folder.path() / "in");
    writeSound(folder / "in/big.wav", makeSound(kWavFloat, 44100, 2, 2.0, 7));
    writeSound(folder / "in/small.wav", makeSound(kWav16, 44100, 2, 0.2, 8));
    const ToolRun run = runTool({"-r", folder / "in", "--output-dir", folder / "out"},
                                {.fileSizeLimit = 200000});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(contains(run.err, "cannot write '" + folder / "out/big.wav" + "'")) << run.err;
    EXPECT_EQ(filesUnder(folder.path() / "out"), std::set<std::string>{"small.wav"});
    EXPECT_TRUE(contains(run.out, "rendered 1 file")) << run.out;
    EXPECT_TRUE(contains(run.out, "failed 1 file")) << run.out;
}

struct BatchUsageCase {
    const char* name;
    std::vector<std::string> arguments;  // "DIR" stands for a folder that exists
    const char* message;
    friend std::ostream& operator<<(std::ostream& stream, const BatchUsageCase& c) {
        return stream << c.name;
    }
};

class RenderBatchRefuses : public ::testing::TestWithParam<BatchUsageCase> {};

// Command lines that cannot work are refused before anything is written, with exit status 2.
TEST_P(RenderBatchRefuses, BeforeWritingAnything) {
    ScratchFolder folder;
    fs::create_directories(folder.path() / "DIR");
    writeSound(folder / "DIR/in.wav", makeSound(kWav16, 44100, 2, 0.1));
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments)
        arguments.push_back(argument == "DIR" ? folder / "DIR" : argument);
    const ToolRun run = runTool(arguments, {.workingFolder = folder.path()});
    EXPECT_EQ(run.exitCode, kExitUsage) << run.err;
    EXPECT_TRUE(contains(run.err, GetParam().message)) << run.err;
    EXPECT_EQ(folder.names(), std::set<std::string>{"DIR"});
    EXPECT_EQ(folder.names("DIR"), std::set<std::string>{"in.wav"});
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, RenderBatchRefuses,
    ::testing::Values(
        BatchUsageCase{"folder_without_recursive", {"DIR", "--output-dir", "out"}, "--recursive"},
        BatchUsageCase{"recursive_without_output_dir", {"-r", "DIR"}, "--output-dir"},
        BatchUsageCase{"jobs_without_output_dir", {"DIR/in.wav", "--jobs", "2"}, "--output-dir"},
        BatchUsageCase{"overwrite_without_output_dir", {"DIR/in.wav", "x.wav", "--overwrite"},
                       "--output-dir"},
        BatchUsageCase{"standard_input", {"-", "--output-dir", "out"}, "standard input"},
        BatchUsageCase{"no_input", {"--output-dir", "out"}, "at least one INPUT"},
        BatchUsageCase{"jobs_zero", {"DIR/in.wav", "--output-dir", "out", "--jobs", "0"},
                       "--jobs 0 is out of range"},
        BatchUsageCase{"three_names", {"DIR/in.wav", "a.wav", "b.wav"}, "--output-dir DIR"}),
    [](const auto& info) { return std::string(info.param.name); });

// A WAV of `seconds` of 16-bit stereo silence that takes no room on the disk: the header,
// then a hole.
void writeSparseSilence(const std::string& path, int64_t seconds) {
    const uint32_t rate = 44100;
    const uint32_t dataBytes = static_cast<uint32_t>(seconds * rate * 4);
    auto le32 = [](uint32_t value) {
        return std::string{static_cast<char>(value), static_cast<char>(value >> 8),
                           static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    };
    const std::string header = "RIFF" + le32(36 + dataBytes) + "WAVEfmt " + le32(16) +
                               std::string("\x01\x00\x02\x00", 4) + le32(rate) +
                               le32(rate * 4) + std::string("\x04\x00\x10\x00", 4) + "data" +
                               le32(dataBytes);
    std::ofstream(path, std::ios::binary) << header;
    fs::resize_file(path, header.size() + dataBytes);
}

bool partialFileIn(const fs::path& folder) {
    for (const std::string& name : filesUnder(folder))
        if (contains(name, ".part-")) return true;
    return false;
}

// Ctrl-C in the middle of a run ends every render at once: the tool dies by the signal,
// leaves no unfinished file, and what it finished is complete.
TEST(RenderBatch, CtrlCLeavesNoPartialFile) {
    ScratchFolder folder;
    const fs::path library = folder.path() / "Music";
    const fs::path outputs = folder.path() / "out";
    fs::create_directories(library);
    // Two hours of silence (a FLAC of it is small) keep the run busy until the signal.
    writeSparseSilence((library / "a long.wav").string(), 7200);
    for (int i = 0; i < 4; ++i)
        writeSound((library / ("short" + std::to_string(i) + ".wav")).string(),
                   makeSound(kWav16, 44100, 2, 0.5, static_cast<uint32_t>(10 + i)));

    RunningTool tool({"-r", library.string(), "--output-dir", outputs.string(), "--type", "flac",
                      "--jobs", "2"});
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!partialFileIn(outputs) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(partialFileIn(outputs)) << "the run never began writing";
    tool.signal(SIGINT);
    const ToolRun run = tool.wait();
    ASSERT_EQ(run.exitCode, 128 + SIGINT) << run.err;
    EXPECT_TRUE(contains(run.err, "interrupted")) << run.err;

    const std::set<std::string> left = filesUnder(outputs);
    EXPECT_FALSE(anyHidden(left));
    EXPECT_EQ(left.count("a long.flac"), 0u);
    for (const std::string& name : left) {
        const Sound sound = readSound((outputs / name).string());
        EXPECT_EQ(sound.frames(), 22050) << name << " is incomplete";
    }
}

}  // namespace
}  // namespace corvane::render_test

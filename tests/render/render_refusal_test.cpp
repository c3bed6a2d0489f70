// What the render tool refuses, and what a refusal or a failure leaves behind: a clear
// message, a non-zero exit, the input unchanged and no output or temporary file.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <ostream>

#include "tests/render/render_test_support.h"

namespace corvane::render_test {
namespace {

// Runs the render tool on inputs, outputs and options it has to turn down, and checks the exit
// code, the error text and the files left behind. Most tests build a fresh scratch folder, record
// its file names just before the run and compare them afterwards, so a leftover output or
// temporary file shows up as an extra name. Unusable input and failed writes must end in
// kExitFailure; a wrong command line, including an OUTPUT that is the input itself, must end in
// kExitUsage. The parameter tables hold the cases, and their test bodies are shared.
struct InputCase {
    const char* name;
    int rate;
    int channels;  // 0: no sound file, see `content`
    const char* content;  // for channels 0: text written as "in.wav", or nullptr for none
    // Each part is searched for on its own, so the order and the wording between parts are free.
    std::vector<std::string> messageParts;
    // GoogleTest prints a parameter through this operator; without it a failing case would show up
    // as raw bytes.
    friend std::ostream& operator<<(std::ostream& stream, const InputCase& c) {
        return stream << c.name;
    }
};

class RenderRefusesInput : public ::testing::TestWithParam<InputCase> {};

// An input the effect cannot take, or that is not there or not audio: exit 1, a message
// naming the file and the limit, nothing written.
TEST_P(RenderRefusesInput, WithAClearMessageAndNoOutput) {
    const InputCase& c = GetParam();
    ScratchFolder folder;
    const std::string input = folder / "in.wav";
    // Three kinds of input come out of this: a real sound, a text file (with "" a file of zero
    // bytes), or nothing at all when channels is 0 and content is nullptr, as in the "missing"
    // case.
    if (c.channels > 0) writeSound(input, makeSound(kWav16, c.rate, c.channels, 0.1));
    else if (c.content != nullptr) writeText(input, c.content);
    // Has to be taken after the input is written and before the tool runs, or the input itself
    // would count as a change.
    const std::set<std::string> before = folder.names();

    const ToolRun run = runTool({input, folder / "out.wav"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(contains(run.err, "in.wav")) << run.err;
    for (const std::string& part : c.messageParts)
        EXPECT_TRUE(contains(run.err, part)) << "'" << part << "' missing in: " << run.err;
    EXPECT_EQ(folder.names(), before);
}

// The rates 3999 and 192001 lie one outside the accepted 4000 to 192000 Hz, and nine channels is
// one over the limit of eight, so a limit shifted by one makes a case fail.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RenderRefusesInput,
    ::testing::Values(
        InputCase{"nine_channels", 44100, 9, nullptr, {"9 channels", "at most 8 channels"}},
        InputCase{"rate_3000", 3000, 2, nullptr, {"3000 Hz", "4000 to 192000 Hz"}},
        InputCase{"rate_3999", 3999, 1, nullptr, {"3999 Hz", "4000 to 192000 Hz"}},
        InputCase{"rate_192001", 192001, 2, nullptr, {"192001 Hz", "4000 to 192000 Hz"}},
        InputCase{"missing", 0, 0, nullptr, {"No such file"}},
        InputCase{"not_audio", 0, 0, "just some text, not a sound file\n", {"as audio"}},
        InputCase{"empty_file", 0, 0, "", {"as audio"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenderTool, RefusesAFolderAsInput) {
    ScratchFolder folder;
    // The folder carries a sound file's name, so the extension cannot give it away.
    fs::create_directory(folder.path() / "in.wav");
    const ToolRun run = runTool({folder / "in.wav"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(contains(run.err, "folder")) << run.err;
    EXPECT_EQ(folder.names(), std::set<std::string>{"in.wav"});
}

class RenderRefusesSameFile : public ::testing::TestWithParam<const char*> {};

// OUTPUT naming the input in any spelling, or through a link, is refused before anything is
// written; the input keeps every byte.
TEST_P(RenderRefusesSameFile, AndLeavesTheInputUnchanged) {
    ScratchFolder folder;
    const std::string input = folder / "in.wav";
    writeSound(input, makeSound(kWav16, 44100, 2, 0.2));
    fs::create_symlink(input, folder.path() / "symlink.wav");
    // A hard link is a second name for the same file with no path leading back to the first, so
    // resolving paths cannot reveal it; the file's identity has to be compared.
    fs::create_hard_link(input, folder.path() / "hardlink.wav");
    // All the names made here lead to this one file, so comparing its bytes afterwards catches a
    // write through any of them.
    const std::string bytes = fileBytes(input);
    const std::set<std::string> before = folder.names();

    const std::string spelling = GetParam();
    // "absolute" is a marker, not a file name: it stands for the full path, known only once the
    // scratch folder exists. The other spellings are relative and rely on the working folder set
    // for the run.
    const std::string output = spelling == "absolute" ? input : spelling;
    const ToolRun run = runTool({"in.wav", output}, {.workingFolder = folder.path()});
    EXPECT_EQ(run.exitCode, kExitUsage);
    EXPECT_TRUE(contains(run.err, "is the input file")) << run.err;
    EXPECT_EQ(fileBytes(input), bytes);
    EXPECT_EQ(folder.names(), before);
}

INSTANTIATE_TEST_SUITE_P(Spellings, RenderRefusesSameFile,
                         ::testing::Values("in.wav", "./in.wav", "absolute", "symlink.wav",
                                           "hardlink.wav"),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, and each name must be unique: "./in.wav" becomes "__in_wav",
                             // distinct from "in_wav".
                             std::string name = info.param;
                             // The cast matters because std::isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

struct WriteFailureCase {
    const char* name;
    const char* output;       // relative to the scratch folder
    uint64_t fileSizeLimit;   // 0: none
    const char* messagePart;
    friend std::ostream& operator<<(std::ostream& stream, const WriteFailureCase& c) {
        return stream << c.name;
    }
};

class RenderWriteFailure : public ::testing::TestWithParam<WriteFailureCase> {};

// A render that cannot be written, whether it fails at the start or half-way through,
// exits 1 and leaves neither the output nor its temporary file.
TEST_P(RenderWriteFailure, LeavesNoOutputAndNoTemporaryFile) {
    const WriteFailureCase& c = GetParam();
    ScratchFolder folder;
    writeSound(folder / "in.wav", makeSound(kWav16, 44100, 2, 2.0));  // about 350 KB
    // Serves as the parent in "plain.txt/out.wav", where a path runs through something that is not
    // a folder.
    writeText(folder / "plain.txt", "a file, not a folder\n");
    fs::create_directory(folder.path() / "existing-folder");
    const std::set<std::string> before = folder.names();

    const ToolRun run =
        runTool({folder / "in.wav", folder / c.output}, {.fileSizeLimit = c.fileSizeLimit});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(contains(run.err, c.messagePart)) << run.err;
    // The tool gets the full path, which ends in c.output, so a message quoting either form
    // passes.
    EXPECT_TRUE(contains(run.err, c.output)) << run.err;
    EXPECT_EQ(folder.names(), before);
    // Looks inside the folder as well, where a temporary file could end up when the folder itself
    // is given as OUTPUT.
    EXPECT_TRUE(folder.names("existing-folder").empty());
}

// The limit of 64 * 1024 is 65536 bytes, about 0.37 s of 16-bit stereo at 44100 Hz, while the
// input lasts 2 s. The write therefore breaks off part-way, unlike the other cases, whose output
// path is unusable from the start.
INSTANTIATE_TEST_SUITE_P(
    Failures, RenderWriteFailure,
    ::testing::Values(
        WriteFailureCase{"missing_folder", "missing/out.wav", 0, "No such file or directory"},
        WriteFailureCase{"folder_is_a_file", "plain.txt/out.wav", 0, "Not a directory"},
        WriteFailureCase{"output_is_a_folder", "existing-folder", 0, "is a folder"},
        WriteFailureCase{"file_size_limit_mid_write", "out.wav", 64 * 1024,
                         "no output written"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadOptionCase {
    const char* name;
    // Appended after the input, so a plain name such as "out.opus" is taken as OUTPUT, and a
    // second one is a file name too many.
    std::vector<std::string> options;
    const char* messagePart;
    friend std::ostream& operator<<(std::ostream& stream, const BadOptionCase& c) {
        return stream << c.name;
    }
};

class RenderRejectsOption : public ::testing::TestWithParam<BadOptionCase> {};

// A wrong command line: exit 2, a message that says what is wrong (with the range for
// values out of it), nothing written.
TEST_P(RenderRejectsOption, WithExitTwoAndNoOutput) {
    const BadOptionCase& c = GetParam();
    ScratchFolder folder;
    writeSound(folder / "in.wav", makeSound(kWav16, 44100, 2, 0.1));
    const std::set<std::string> before = folder.names();
    std::vector<std::string> arguments{folder / "in.wav"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());

    // Relative outputs such as "out.wav" would land in the scratch folder, where the comparison of
    // names sees them.
    const ToolRun run = runTool(arguments, {.workingFolder = folder.path()});
    EXPECT_EQ(run.exitCode, kExitUsage);
    EXPECT_TRUE(contains(run.err, c.messagePart)) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder.names(), before);
}

// Some cases guard less obvious paths. NaN compares false with everything, so a plain check for
// below 0 or above 1 would let it through. "-0.1" and "-1" start with a dash yet must be read as
// values, since the message has to give the range. The opus case depends on the 44100 Hz input
// written by the test body.
INSTANTIATE_TEST_SUITE_P(
    Options, RenderRejectsOption,
    ::testing::Values(
        BadOptionCase{"room_above", {"--room", "1.5"}, "Virtual room goes from 0 to 1"},
        BadOptionCase{"room_below", {"--room", "-0.1"}, "0 to 1"},
        BadOptionCase{"room_just_above", {"--room=1.0001"}, "0 to 1"},
        BadOptionCase{"room_not_a_number", {"--room", "abc"}, "needs a number from 0 to 1"},
        BadOptionCase{"room_nan", {"--room=nan"}, "needs a number from 0 to 1"},
        BadOptionCase{"room_empty", {"--room="}, "needs a number from 0 to 1"},
        BadOptionCase{"room_trailing_text", {"--room", "0.5x"}, "needs a number"},
        BadOptionCase{"gain_above", {"--gain", "2.5"}, "Output gain goes from 0 to 2"},
        BadOptionCase{"width_above", {"--width", "1.01"}, "0 to 1"},
        BadOptionCase{"block_zero", {"--block", "0"}, "1 to 65536"},
        BadOptionCase{"block_above", {"--block", "65537"}, "1 to 65536"},
        BadOptionCase{"block_fraction", {"--block", "1.5"}, "whole number"},
        BadOptionCase{"missing_value", {"--gain"}, "--gain needs a value"},
        BadOptionCase{"switch_with_value", {"--bypass=1"}, "--bypass takes no value"},
        BadOptionCase{"unknown_option", {"--reverb"}, "unknown option '--reverb'"},
        BadOptionCase{"unknown_option_with_value", {"--reverb=3"}, "unknown option '--reverb'"},
        BadOptionCase{"unknown_type", {"--type", "xyz"}, "not a type the tool knows"},
        BadOptionCase{"raw_layout_without_raw", {"--rate", "44100"}, "give --type raw before"},
        BadOptionCase{"raw_bits", {"--bits", "12"}, "8, 16, 24 or 32"},
        BadOptionCase{"dither_seed_negative", {"--dither-seed", "-1"}, "0 to 4294967295"},
        BadOptionCase{"opus_at_44100", {"out.opus"}, "8000, 12000, 16000, 24000 and 48000 Hz"},
        BadOptionCase{"too_many_files", {"out.wav", "extra.wav"}, "too many file names"},
        BadOptionCase{"unknown_extension", {"out.xyz"}, "cannot tell an audio file type"},
        BadOptionCase{"float_into_flac", {"out.flac", "--float"}, "cannot hold float"}),
    [](const auto& info) { return std::string(info.param.name); });

// Headerless input cannot be read without its layout; other input is read by its header.
TEST(RenderTool, TypeBeforeInputIsRawWithItsLayoutOnly) {
    // Only the rate is given, so the layout is still incomplete without channels and bits.
    const ToolRun noLayout = runTool({"--type", "raw", "-", "out.wav", "--rate", "44100"});
    EXPECT_EQ(noLayout.exitCode, kExitUsage);
    EXPECT_TRUE(contains(noLayout.err, "raw input needs --rate, --channels and --bits"))
        << noLayout.err;
    // The position of --type decides its meaning: before the input it describes the input, where
    // only raw is accepted; after it, it names the output's type.
    const ToolRun notRaw = runTool({"--type", "flac", "-", "out.wav"});
    EXPECT_EQ(notRaw.exitCode, kExitUsage);
    EXPECT_TRUE(contains(notRaw.err, "only for raw input")) << notRaw.err;
}

}  // namespace
}  // namespace corvane::render_test

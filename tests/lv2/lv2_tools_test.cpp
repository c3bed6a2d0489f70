// The bundle of the build tree as the LV2 command-line tools see it: lv2_validate checks it
// against the LV2 schemas, lv2info describes it, and lv2apply renders files through it that
// must equal the render tool's float output sample for sample.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lv2/plugin_ports.h"
#include "tests/render/render_test_support.h"
#include "tests/support/child_process_end.h"

// Runs the LV2 command-line tools as child processes and checks their exit status and printed
// text. runCommand starts a program with a controlled environment, sends its output to a temporary
// file and returns both results in a CommandRun once the child has ended. The validate and info
// tests search that text for fixed phrases. The apply test walks a table of RenderCase rows,
// renders one generated input through lv2apply and through runTool, and compares the two sound
// files bit by bit.
extern char** environ;

namespace corvane::lv2_test {
namespace {

using namespace corvane::render_test;

// When the program cannot be started, exitCode stays -1 and output stays empty, so a caller that
// expects 0 still fails.
struct CommandRun {
    int exitCode = -1;   // 128 + signal number when the program was killed
    std::string output;  // stdout and stderr together
};

constexpr std::chrono::seconds kCommandLimit{120};

// Runs a program found on PATH with LV2_PATH naming only the build tree's bundles, so that
// plug-ins installed on the machine cannot stand in for ours.
CommandRun runCommand(std::vector<std::string> words) {
    CommandRun run;
    ScratchFolder capture;
    const std::string outputPath = capture / "output";

    std::vector<std::string> environment{"LV2_PATH=" CORVANE_LV2_PATH};
    // The inherited LV2_PATH is left out because two entries of one name would leave the choice to
    // the child. The nine characters compared include the equals sign, so a variable whose name
    // merely begins with LV2_PATH is kept.
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "LV2_PATH=", 9) != 0) environment.emplace_back(*entry);
    // These pointers refer to the text inside environment and words, so neither vector may change
    // between here and the spawn. Both arrays must end with a null pointer.
    std::vector<char*> envp, argv;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added: descriptor 1 is opened first, then copied to
    // 2. Both share one file offset, so stdout and stderr append to each other instead of
    // overwriting.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A process group of its own, so that the limit ends whatever it started too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own process id.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    // posix_spawnp returns the error number rather than setting errno, which is why strerror gets
    // this value.
    const int error =
        posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        ADD_FAILURE() << "cannot start " << words[0] << ": " << std::strerror(error);
        return run;
    }
    // The file is read only after the child has ended. A file also takes output of any length
    // while nobody reads, where a full pipe would block the child.
    const test::ChildEnd end = test::endChildWithin(child, kCommandLimit);
    if (!end.inTime) ADD_FAILURE() << words[0] << " did not end within the limit; killed";
    const int status = end.status;
    // A child ended by signal 9 gives 128 + 9 = 137, which cannot be mistaken for success.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream stream(outputPath, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    run.output = text.str();
    return run;
}

TEST(Lv2Tools, ValidateFindsNoErrors) {
    const std::string bundle = CORVANE_LV2_BUNDLE;
    const CommandRun run = runCommand({"lv2_validate", bundle + "/manifest.ttl",
                                       bundle + "/corvane_headphones.ttl",
                                       bundle + "/presets.ttl"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The word before the zero matters: "Found 10 errors" does not contain this phrase.
    EXPECT_NE(run.output.find("Found 0 errors"), std::string::npos) << run.output;
}

TEST(Lv2Tools, InfoListsThePluginWithItsPorts) {
    const CommandRun list = runCommand({"lv2ls"});
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find(lv2::kPluginUri), std::string::npos) << list.output;

    const CommandRun info = runCommand({"lv2info", lv2::kPluginUri});
    ASSERT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("Name:              Corvane Headphones"), std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("Has latency:       yes, reported by port 9"), std::string::npos)
        << info.output;
    // Rows are in port index order, symbol first and display name second. Row 9 is the latency
    // port, which agrees with the "port 9" expected above.
    const char* ports[][2] = {
        {"in_l", "Left in"},          {"in_r", "Right in"},    {"out_l", "Left out"},
        {"out_r", "Right out"},       {"room", "Virtual room"}, {"gain", "Output gain"},
        {"enabled", "Enabled"},       {"width_enable", "Width enable"},
        {"width", "Width"},           {"latency", "Latency"},
    };
    for (uint32_t index = 0; index < lv2::kPortCount; ++index) {
        const std::string port = "Port " + std::to_string(index) + ":";
        const std::string symbol = std::string("Symbol:      ") + ports[index][0] + "\n";
        const std::string name = std::string("Name:        ") + ports[index][1] + "\n";
        const size_t at = info.output.find(port);
        ASSERT_NE(at, std::string::npos) << port;
        // Both searches start at this port's heading, so equal positions mean that the first
        // symbol after it is the expected one; a match under a later port gives a different
        // position. The newline at the end keeps "width" from matching "width_enable".
        EXPECT_EQ(info.output.find(symbol, at), info.output.find("Symbol:", at)) << symbol;
        EXPECT_EQ(info.output.find(name, at), info.output.find("Name:", at)) << name;
    }
    EXPECT_NE(info.output.find("Designation: http://lv2plug.in/ns/lv2core#enabled"),
              std::string::npos);
    for (const char* preset : {"Small room", "Default room", "Large room"})
        EXPECT_NE(info.output.find(preset), std::string::npos) << preset;
}

// One render: the controls as lv2apply sets them (-c symbol value) and as the render tool
// takes them.
struct RenderCase {
    int rate;
    int channels;
    // A flat list of symbol and value in turn, so its length must be even.
    std::vector<std::string> lv2Controls;
    std::vector<std::string> renderOptions;
};

TEST(Lv2Tools, ApplyEqualsTheRenderToolSampleForSample) {
    // File names are built from the rate, so each row needs a rate of its own. The last row is
    // mono and bypassed: the plug-in's "enabled" set to 0 corresponds to the tool's --bypass.
    const RenderCase cases[] = {
        {44100, 2,
         {"room", "0.7", "gain", "1.25", "width_enable", "1", "width", "0.6"},
         {"--room", "0.7", "--gain", "1.25", "--width-enable", "--width", "0.6"}},
        {96000, 2,
         {"room", "0.95", "gain", "0.5", "width_enable", "1", "width", "1"},
         {"--room", "0.95", "--gain", "0.5", "--width-enable", "--width", "1"}},
        {22050, 1,
         {"room", "0.45", "gain", "1.75", "enabled", "0"},
         {"--room", "0.45", "--gain", "1.75", "--bypass"}},
    };
    ScratchFolder folder;
    for (const RenderCase& c : cases) {
        const std::string label = std::to_string(c.rate) + " Hz, " +
                                  std::to_string(c.channels) + " channels";
        SCOPED_TRACE(label);
        const std::string input = folder / (std::to_string(c.rate) + "-in.wav");
        const std::string viaPlugin = folder / (std::to_string(c.rate) + "-lv2.wav");
        const std::string viaTool = folder / (std::to_string(c.rate) + "-render.wav");
        writeSound(input, makeSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.rate, c.channels, 1.5,
                                    static_cast<uint32_t>(c.rate)));

        std::vector<std::string> apply{"lv2apply", "-i", input, "-o", viaPlugin};
        // Two entries are taken at a time: "room", "0.7" becomes -c room 0.7.
        for (size_t k = 0; k < c.lv2Controls.size(); k += 2)
            apply.insert(apply.end(), {"-c", c.lv2Controls[k], c.lv2Controls[k + 1]});
        apply.push_back(lv2::kPluginUri);
        const CommandRun applied = runCommand(apply);
        ASSERT_EQ(applied.exitCode, 0) << applied.output;

        std::vector<std::string> render{"--float", "--quiet"};
        render.insert(render.end(), c.renderOptions.begin(), c.renderOptions.end());
        render.insert(render.end(), {input, viaTool});
        const ToolRun rendered = runTool(render);
        ASSERT_EQ(rendered.exitCode, 0) << rendered.err;

        const Sound plugin = readSound(viaPlugin);
        const Sound tool = readSound(viaTool);
        // A file in an integer format would have rounded the samples, and the comparison below
        // would no longer be about the plug-in's own output.
        EXPECT_EQ(plugin.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
        EXPECT_EQ(plugin.rate, c.rate);
        EXPECT_EQ(plugin.channels, 2);
        EXPECT_EQ(tool.channels, 2);
        // The loop indexes both vectors by the plug-in's length, so the sizes must agree first. An
        // empty result would pass with no differences, so it is ruled out too.
        ASSERT_EQ(plugin.samples.size(), tool.samples.size());
        ASSERT_FALSE(plugin.samples.empty());
        size_t differing = 0;
        // Comparing bytes is stricter than ==: 0.0 and -0.0 count as different, while two NaNs
        // with the same bits count as equal. Counting gives one failure message per case instead
        // of one per sample.
        for (size_t i = 0; i < plugin.samples.size(); ++i)
            if (std::memcmp(&plugin.samples[i], &tool.samples[i], sizeof(float)) != 0)
                ++differing;
        EXPECT_EQ(differing, 0u) << "of " << plugin.samples.size() << " samples";
    }
}

}  // namespace
}  // namespace corvane::lv2_test

// The host stand-in program itself, run as its own process the way a player starts: it loads
// the DLL, renders a WAV file by slot calls, and leaves the autosave preset behind for the
// next run.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/host/golden_render.h"
#include "tests/jetaudio/preset_registry.h"
#include "tests/support/tray_manager_environment.h"
#include "tools/jetaudio_host/wav_file.h"
#include "tools/common/beside_this_program.h"

namespace corvane {
namespace {

std::string tempFile(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "corvane_jetaudio_" + std::to_string(GetCurrentProcessId()) +
           "_" + name;
}

// Runs jetaudio_host.exe with `arguments`; its exit code, or -1 if it could not start.
int runHost(const std::string& arguments) {
    std::string command = "\"";
    command += besideThisProgram("jetaudio_host.exe");
    command += "\" ";
    command += arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    // Bounded, so that a program that hangs ends here rather than outliving the test.
    constexpr DWORD kLimitMs = 120000;
    if (WaitForSingleObject(process.hProcess, kLimitMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

std::map<std::string, std::string> readReport(const std::string& path) {
    std::map<std::string, std::string> entries;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return entries;
    char line[1024];
    while (std::fgets(line, sizeof line, file)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const size_t equals = text.find('=');
        if (equals != std::string::npos) entries[text.substr(0, equals)] = text.substr(equals + 1);
    }
    std::fclose(file);
    return entries;
}

uint64_t renderedHash(const std::string& path) {
    jetaudio_host::WavFile wav;
    std::string error;
    EXPECT_TRUE(jetaudio_host::readWav(path, &wav, &error)) << error;
    EXPECT_EQ(wav.channels, golden::kChannels);
    EXPECT_EQ(wav.sampleRate, static_cast<uint32_t>(golden::kSampleRate));
    std::vector<int16_t> samples(wav.data.size() / 2);
    std::memcpy(samples.data(), wav.data.data(), samples.size() * 2);
    return fnv1a64(samples.data(), samples.size());
}

class HostProgram : public testing::Test {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_PRIVATE_REGISTRY();
        test::deletePresetKey();
        const std::vector<int16_t> signal = golden::makeSignal();
        jetaudio_host::WavFile wav;
        wav.data.resize(signal.size() * 2);
        std::memcpy(wav.data.data(), signal.data(), wav.data.size());
        std::string error;
        ASSERT_TRUE(jetaudio_host::writeWav(input, wav, &error)) << error;
    }
    void TearDown() override {
        for (const std::string* f : {&input, &output, &report}) DeleteFileA(f->c_str());
    }
    std::string files() const {
        return "--report \"" + report + "\" \"" + input + "\" \"" + output + "\"";
    }

    std::string input = tempFile("in.wav");
    std::string output = tempFile("out.wav");
    std::string report = tempFile("report.txt");
};

// First run: fresh registry, width set through 200/201. Second run: no settings given, and
// the same output, because the plug-in starts from what the first run saved.
TEST_F(HostProgram, SecondRunStartsWithTheSettingsTheFirstSaved) {
    const golden::Settings& s = golden::kDefaultsWithWidth;
    const std::string set = "--set 200=" + std::to_string(s.widthOn) + " --set 201=" +
                            std::to_string(s.widthPercent) + " ";
    ASSERT_EQ(runHost(set + files()), 0);
    auto first = readReport(report);
    EXPECT_EQ(first["name"], "Corvane Headphones");
    EXPECT_EQ(first["start_200"], "0");
    EXPECT_EQ(first["start_201"], "0");
    EXPECT_EQ(renderedHash(output), s.hash);

    ASSERT_EQ(runHost(files()), 0);
    auto second = readReport(report);
    EXPECT_EQ(second["start_200"], std::to_string(s.widthOn));
    EXPECT_EQ(second["start_201"], std::to_string(s.widthPercent));
    EXPECT_EQ(renderedHash(output), s.hash);
}

// Every block handed over with a partial frame after it: the stand-in checks that those bytes
// come back untouched and the full byte count is answered; the render is unchanged.
TEST_F(HostProgram, PartialFramesAfterEachBlockStayUntouched) {
    const golden::Settings& s = golden::kFromPreset;
    test::writePresetValue(test::packedState(s.room, s.gain, s.widthOn,
                                             static_cast<float>(s.widthPercent) / 100.0f,
                                             s.bypass));
    ASSERT_EQ(runHost("--partial-tail " + files()), 0);
    EXPECT_EQ(readReport(report)["failure"], "");
    EXPECT_EQ(renderedHash(output), s.hash);
}

}  // namespace
}  // namespace corvane

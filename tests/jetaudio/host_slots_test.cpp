// The plug-in as jetAudio meets it: corvane_headphones.dll loaded, JPluginCreate called, and
// every further call made by slot position through the host stand-in's client. Covers the
// information record, format negotiation, partial frames, the numbered parameters, the
// autosave preset across objects, and the render against the native reference hashes.

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "tests/host/golden_render.h"
#include "tests/jetaudio/preset_registry.h"
#include "tests/support/tray_manager_environment.h"
#include "tools/jetaudio_host/host_render.h"
#include "tools/jetaudio_host/jetaudio_client.h"
#include "tools/common/beside_this_program.h"

namespace corvane {
namespace {

using jetaudio_host::JetAudioClient;
namespace Slot = jetaudio_host::Slot;
using test::Bytes;

// WAVEFORMATEX bytes: tag, channels, rate, bits (the rest follows from them).
std::array<unsigned char, 18> waveFormat(uint16_t tag, uint16_t channels, uint32_t rate,
                                         uint16_t bits = 16) {
    jetaudio_host::WavFile wav;
    wav.formatTag = tag;
    wav.channels = channels;
    wav.sampleRate = rate;
    wav.bitsPerSample = bits;
    return wav.waveFormatEx();
}

// Stereo samples that are loud enough to come back changed.
std::vector<int16_t> testBlock(size_t frames) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(9000 - 37 * (i % 500));
    return s;
}

class HostSlots : public testing::Test {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_PRIVATE_REGISTRY();
        test::deletePresetKey();
        std::string error;
        ASSERT_TRUE(client.load(besideThisProgram(kPluginDllName), &error)) << error;
        ASSERT_TRUE(client.create(0));
    }
    JetAudioClient client;
};

TEST_F(HostSlots, InformationRecordIsZeroButForTextsAndNumbers) {
    std::vector<unsigned char> record(jetaudio_host::kInfoRecordSize + 8, 0xEE);
    EXPECT_EQ(client.getInfo(record.data()), 0);
    std::vector<unsigned char> expected(jetaudio_host::kInfoRecordSize, 0);
    auto put = [&](size_t at, const char* text) { std::memcpy(&expected[at], text, strlen(text)); };
    put(260, "Corvane Headphones");
    put(340, "Corvane");
    put(420, "High quality room reverberation for headphones");
    const int32_t numbers[8] = {256, 130, 4, 0x40000000, 1, 1, 1, 1};
    std::memcpy(&expected[1444], numbers, sizeof numbers);
    EXPECT_EQ(std::vector<unsigned char>(record.begin(), record.begin() + 1732), expected);
    EXPECT_EQ(record[1732], 0xEE);  // nothing written past the record
}

TEST_F(HostSlots, UnusedSlotsAnswerZero) {
    for (int slot : {Slot::Unused2, Slot::Unused3, Slot::Unused7, Slot::Unused8, Slot::Unused12}) {
        EXPECT_EQ(client.callUnused(slot), 0) << slot;
    }
    EXPECT_EQ(client.togglePropertyPage(0), 0);
}

// Before any setFormat the object runs at 44100 Hz, 2 channels, 16 bits: the same output as
// a fresh object told exactly that.
TEST_F(HostSlots, ProcessBeforeSetFormatRunsAs44100StereoSixteenBit) {
    EXPECT_EQ(client.isFormatAccepted(), 1);
    std::vector<int16_t> early = testBlock(512);
    const std::vector<int16_t> input = early;
    EXPECT_EQ(client.process(early.data(), 2048), 2048);
    EXPECT_NE(early, input);

    client.destroy();
    test::deletePresetKey();
    ASSERT_TRUE(client.create(0));
    const auto format = waveFormat(1, 2, 44100);
    EXPECT_EQ(client.setFormat(format.data()), 1);
    EXPECT_EQ(client.reset(), 1);
    std::vector<int16_t> told = input;
    EXPECT_EQ(client.process(told.data(), 2048), 2048);
    EXPECT_EQ(told, early);
}

struct FormatCase {
    const char* name;
    uint16_t tag;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    int32_t accepted;
};

TEST_F(HostSlots, RefusedFormatsLeaveTheSamplesAlone) {
    const FormatCase cases[] = {
        {"IEEE float", 3, 2, 44100, 32, 0},
        {"17 channels", 1, 17, 44100, 16, 0},
        {"mono (the effect has no mono output)", 1, 1, 44100, 16, 0},
        {"no channels", 1, 0, 44100, 16, 0},
        {"channel count 0xFFFF (read as -1)", 1, 0xFFFF, 44100, 16, 0},
        {"3000 Hz", 1, 2, 3000, 16, 0},
        {"200000 Hz", 1, 2, 200000, 16, 0},
        {"48000 Hz", 1, 2, 48000, 16, 1},
        {"8-bit PCM, taken as 16-bit", 1, 2, 22050, 8, 1},
    };
    for (const FormatCase& c : cases) {
        const auto format = waveFormat(c.tag, c.channels, c.rate, c.bits);
        EXPECT_EQ(client.setFormat(format.data()), c.accepted) << c.name;
        EXPECT_EQ(client.isFormatAccepted(), c.accepted) << c.name;
        EXPECT_EQ(client.reset(), c.accepted) << c.name;
        std::vector<int16_t> samples = testBlock(256);
        const std::vector<int16_t> before = samples;
        EXPECT_EQ(client.process(samples.data(), 1024), c.accepted ? 1024 : 0) << c.name;
        EXPECT_EQ(samples == before, c.accepted == 0) << c.name;
    }
}

TEST_F(HostSlots, OnlyWholeFramesAreProcessed) {
    std::vector<int16_t> samples = testBlock(3);  // 12 bytes
    const std::vector<int16_t> before = samples;
    EXPECT_EQ(client.process(samples.data(), 10), 10);  // two frames and half of one
    EXPECT_NE(std::vector<int16_t>(samples.begin(), samples.begin() + 4),
              std::vector<int16_t>(before.begin(), before.begin() + 4));
    EXPECT_EQ(samples[4], before[4]);
    EXPECT_EQ(samples[5], before[5]);

    std::vector<int16_t> small = testBlock(1);
    const std::vector<int16_t> smallBefore = small;
    EXPECT_EQ(client.process(small.data(), 3), 0);
    EXPECT_EQ(client.process(small.data(), 0), 0);
    EXPECT_EQ(client.process(small.data(), -8), 0);
    EXPECT_EQ(client.process(nullptr, 4096), 0);
    EXPECT_EQ(small, smallBefore);
}

TEST_F(HostSlots, NumberedParametersReadBackWhatWasWrittenOrTheEffectsValue) {
    int32_t value = -1;
    EXPECT_EQ(client.getParameter(7, &value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(client.setParameter(7, 42), 1);
    EXPECT_EQ(client.getParameter(7, &value), 1);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(client.getParameter(7, nullptr), 0);

    // 200 and 201 are the effect's: the width switch stores 0 or 1, the width 0 ... 100.
    EXPECT_EQ(client.setParameter(200, 5), 1);
    EXPECT_EQ(client.getParameter(200, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(client.setParameter(201, 150), 1);
    EXPECT_EQ(client.getParameter(201, &value), 1);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(client.setParameter(201, 29), 1);
    EXPECT_EQ(client.getParameter(201, &value), 1);
    EXPECT_EQ(value, 29);

    // Numbers whose key does not fit the 15 characters are remembered and reach no command.
    for (int32_t number : {-99999, 999999, 1234567, -2147483647 - 1, 2000}) {
        EXPECT_EQ(client.setParameter(number, number / 3), 1) << number;
        EXPECT_EQ(client.getParameter(number, &value), 1) << number;
        EXPECT_EQ(value, number / 3) << number;
    }
    EXPECT_EQ(client.getParameter(200, &value), 1);
    EXPECT_EQ(value, 1);
}

// Room, gain and bypass are not jetAudio parameters; they reach a jetAudio plug-in through
// its preset. The test writes them there, changes the width through 200/201, and checks that
// what one object leaves behind is what the next one starts from.
TEST_F(HostSlots, SettingsSurviveFromOneObjectToTheNext) {
    client.destroy();
    test::deletePresetKey();
    test::writePresetValue(test::packedState(0.625f, 1.75f, 0, 0.0f, 1));
    ASSERT_TRUE(client.create(0));
    int32_t value = -1;
    EXPECT_EQ(client.getParameter(200, &value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(client.setParameter(200, 1), 1);
    EXPECT_EQ(client.setParameter(201, 35), 1);
    client.destroy();
    const Bytes saved = test::packedState(0.625f, 1.75f, 1, 0.35f, 1);
    EXPECT_EQ(test::readPresetValue()->bytes, saved);

    ASSERT_TRUE(client.create(0));
    EXPECT_EQ(client.getParameter(200, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(client.getParameter(201, &value), 1);
    EXPECT_EQ(value, 35);
    // Only the effect's values travel; jetAudio's other numbers start from 0 again.
    EXPECT_EQ(client.getParameter(7, &value), 1);
    EXPECT_EQ(value, 0);
    client.destroy();
    EXPECT_EQ(test::readPresetValue()->bytes, saved);
}

// Through the DLL, sample for sample what the native build computes (tests/host).
TEST_F(HostSlots, RenderMatchesTheNativeReference) {
    client.destroy();
    for (const golden::Settings& s : golden::kCases) {
        test::deletePresetKey();
        jetaudio_host::RenderOptions options;
        if (s.room != 0.3f || s.gain != 1.0f || s.bypass != 0) {
            test::writePresetValue(test::packedState(s.room, s.gain, s.widthOn,
                                                     static_cast<float>(s.widthPercent) / 100.0f,
                                                     s.bypass));
        } else {
            options.parameters = {{200, s.widthOn}, {201, s.widthPercent}};
        }
        jetaudio_host::WavFile wav;
        const std::vector<int16_t> signal = golden::makeSignal();
        wav.data.resize(signal.size() * 2);
        std::memcpy(wav.data.data(), signal.data(), wav.data.size());
        jetaudio_host::RenderReport report;
        ASSERT_TRUE(jetaudio_host::renderThroughPlugin(client, wav, options, &report))
            << s.name << ": " << report.failure;
        std::vector<int16_t> rendered(signal.size());
        std::memcpy(rendered.data(), wav.data.data(), wav.data.size());
        const uint64_t hash = fnv1a64(rendered.data(), rendered.size());
        EXPECT_EQ(hash, s.hash) << s.name << ": 0x" << std::hex << hash;
        EXPECT_EQ(report.endWidthOn, s.widthOn) << s.name;
        EXPECT_EQ(report.endWidth, s.widthPercent) << s.name;
    }
}

}  // namespace
}  // namespace corvane

// The headphones effect as hosts see it: its construction, format negotiation, commands,
// and the mixing of dry input and reverberation.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effect_test_support.h"
#include "effects/headphones_parameters.h"

namespace corvane::test {
namespace {

// The makeup is held as bit patterns so that expected samples can be formed with the exact factor
// and compared bit for bit. Both values fit 1 - 0.4 * room: room 1 gives 0.6, and the default room
// 0.3 gives 0.88.
constexpr uint32_t kFullRoomMakeupBits = 0x3F19999A;     // 0.6000000238...
constexpr uint32_t kDefaultRoomMakeupBits = 0x3F6147AE;  // 0.8799999952...

TEST(HeadphonesEffect, ConstructionRegistersParametersKeysAndEngine) {
    EffectPtr effect = makeEffect();
    // This is an assertion rather than an expectation because both loops below index four
    // parameters and would be meaningless with another count.
    ASSERT_EQ(effect->parameterCount(), 4);

    struct Expected {
        const char* key;
        const char* name;
        int32_t flags;
        float value;
    };
    // The row order is the parameter index. These literals stand apart from kHeadphonesParameters,
    // so an accidental edit of that table fails here, although the second loop, which reads the
    // same table, would still pass.
    const Expected expected[] = {
        {"room", "Virtual room", 0x1008, 0.3f},
        {"gain", "Output gain", 0x1004, 1.0f},
        {"wyde_enable", "Width enable (jet-audio specific)", 0x2001, 0.0f},
        {"wyde", "Width (jet-audio specific)", 0x1008, 0.0f},
    };
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(effect->findParameter(expected[i].key), i);
        EXPECT_STREQ(effect->parameterName(i), expected[i].name);
        EXPECT_EQ(effect->parameterFlags(i), expected[i].flags);
        // Comparing bits is stricter than comparing floats: a default of -0.0f would equal 0.0f as
        // a value but fails here.
        EXPECT_EQ(std::bit_cast<uint32_t>(effect->getParameterValue(i)),
                  std::bit_cast<uint32_t>(expected[i].value));
    }
    // Every field of the parameter table reaches hosts through the slots.
    for (int32_t i = 0; i < 4; ++i) {
        const HeadphonesParameter& p = kHeadphonesParameters[static_cast<size_t>(i)];
        SCOPED_TRACE(p.key);
        EXPECT_EQ(effect->findParameter(p.key), i);
        EXPECT_STREQ(effect->parameterName(i), p.name);
        EXPECT_EQ(effect->parameterFlags(i), p.flags);
        // A switch is read through the integer getter, and the range, step and attribute checks
        // below apply to the other parameters only.
        if (p.isSwitch()) {
            EXPECT_EQ(effect->getParameterIntValue(i), 0);
            continue;
        }
        EXPECT_EQ(effect->getParameterValue(i), p.defaultValue);
        // The last argument selects which bound is returned: 4 and 2 both give the minimum, 3 and
        // 1 both give the maximum. All four selectors have to answer, so a change to one of a pair
        // must be made to the other.
        EXPECT_EQ(effect->parameterRange(i, 4), p.min);
        EXPECT_EQ(effect->parameterRange(i, 3), p.max);
        EXPECT_EQ(effect->parameterRange(i, 2), p.min);
        EXPECT_EQ(effect->parameterRange(i, 1), p.max);
        EXPECT_EQ(effect->parameterStep(i), p.step);
        EXPECT_EQ(effect->parameterIntAttribute(i), p.intAttribute);
        EXPECT_EQ(effect->parameterFloatAttribute(i), p.floatAttribute);
    }
    EXPECT_EQ(effect->getParameterIntValue(HeadphonesEffect::kWidthEnable), 0);
    EXPECT_EQ(effect->parameterRange(HeadphonesEffect::kGain, 3), 2.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(effect->parameterStep(HeadphonesEffect::kRoom)), 0x3A83126Fu);
    EXPECT_EQ(effect->parameterIntAttribute(HeadphonesEffect::kGain), 3);

    EXPECT_EQ(effect->getSampleRate(), 44100.0f);
    EXPECT_EQ(effect->getChannelCount(0), 2);
    EXPECT_EQ(effect->getChannelCount(1), 2);
    EXPECT_EQ(effect->getBypass(), 0);

    const ReverbEngine& engine = effect->engineState();
    EXPECT_EQ(engine.rate, 44100);
    EXPECT_EQ(engine.inputGain, 0x800000);
    EXPECT_EQ(engine.lineScale, 0x400000);
    EXPECT_EQ(engine.tapScale, 0x400000);
    // The fields above pin a few literal values; this compares the engine with one built
    // separately for 44100, so leftover or uninitialised state after construction shows up too.
    EXPECT_TRUE(sameState(engine, *headphonesEngine(44100)));
}

TEST(HeadphonesEffect, DefaultParameterSetIsSevenRecordsOf202Bytes) {
    EffectPtr effect = makeEffect();
    TestRecordList list;
    ASSERT_EQ(effect->saveState(&list), 1);
    // The count must hold before records[1] is read below.
    ASSERT_EQ(list.records.size(), 7u);
    size_t total = 0;
    for (const auto& r : list.records) total += r.size();
    // The sum guards the sizes of all seven records together, while only the room record is
    // checked byte for byte.
    EXPECT_EQ(total, 202u);
    const std::vector<unsigned char> roomRecord = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x00, 0x00,
        0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x9A, 0x99, 0x99, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Saved sets are compared as raw bytes, so a change of field order, width, padding or byte
    // order fails even when the total stays at 202.
    EXPECT_EQ(list.records[1], roomRecord);
}

TEST(HeadphonesEffect, CapabilityQueries) {
    EffectPtr effect = makeEffect();
    struct Partner {
        uint32_t port;
        int32_t count;
        int32_t partner;
    };
    // Port 0 is the input and port 1 the output. One or two input channels pair with two outputs,
    // two outputs pair with one input, and 0 means that there is no partner, as for a single
    // output channel or for ports 2 and 5.
    for (const Partner& c : {Partner{0, 1, 2}, Partner{0, 2, 2}, Partner{1, 2, 1},
                             Partner{1, 1, 0}, Partner{5, 2, 0}, Partner{2, 2, 0}}) {
        EXPECT_EQ(effect->partnerChannelCount(c.port, c.count), c.partner)
            << "port " << c.port << " count " << c.count;
    }
    // The last two arguments are input and output counts: mono or stereo in is accepted, but the
    // output has to be stereo. The final call shows that a first argument of 2 is refused even
    // with the otherwise valid pair 2, 2.
    EXPECT_EQ(effect->supportsChannels(0, 2, 2), 1);
    EXPECT_EQ(effect->supportsChannels(0, 1, 2), 1);
    EXPECT_EQ(effect->supportsChannels(0, 2, 1), 0);
    EXPECT_EQ(effect->supportsChannels(2, 2, 2), 0);

    struct Rate {
        float rate;
        int32_t supported;
    };
    // The accepted range reaches slightly past 4000 and 192000: 3999.5 and 192001 pass, while
    // 3998.9 and 192001.5 fail. The fractional rates on both sides catch a check that truncates or
    // rounds the rate before comparing it.
    for (const Rate& c : {Rate{3999.5f, 1}, Rate{3998.9f, 0}, Rate{4000.0f, 1}, Rate{44100.0f, 1},
                          Rate{192000.0f, 1}, Rate{192001.0f, 1}, Rate{192001.5f, 0},
                          Rate{3000.0f, 0}}) {
        EXPECT_EQ(effect->supportsSampleRate(c.rate), c.supported) << c.rate;
    }

    // The setter returns nothing that is checked here, so a refused count is visible only through
    // the getter, which must still report the old value 2.
    effect->setChannelCount(1, 1);  // no partner for one output channel
    EXPECT_EQ(effect->getChannelCount(1), 2);
    effect->setChannelCount(0, 1);
    EXPECT_EQ(effect->getChannelCount(0), 1);
}

TEST(HeadphonesEffect, WidthCommands) {
    EffectPtr effect = makeEffect();
    // Runs a command on a local copy and returns its result together with the value left in that
    // copy. Getters write their answer there, so they are called with -5, a value that no valid
    // answer can equal.
    auto command = [&](const char* key, int32_t value) {
        int32_t v = value;
        const int32_t result = effect->command(key, &v);
        return std::pair<int32_t, int32_t>{result, v};
    };

    // Width travels as a percentage but is stored as a fraction. The float nearest 0.29 lies
    // slightly below it, so cutting off the decimals of its exact hundredfold would give 28; the
    // round trip has to return 29.
    EXPECT_EQ(command("jaud_set_201", 29).first, 1);
    EXPECT_EQ(command("jaud_get_201", -5), std::make_pair(1, 29));
    // Out-of-range widths are clamped and still reported as success: 150 is stored as 1.0 and read
    // back as 100, and -40 is read back as 0.
    EXPECT_EQ(command("jaud_set_201", 150).first, 1);
    EXPECT_EQ(effect->getParameterValue(HeadphonesEffect::kWidth), 1.0f);
    EXPECT_EQ(command("jaud_get_201", -5), std::make_pair(1, 100));
    EXPECT_EQ(command("jaud_set_201", -40).first, 1);
    EXPECT_EQ(command("jaud_get_201", -5), std::make_pair(1, 0));

    // Any switch value other than zero must be stored as 1, so 7 does not come back as 7.
    EXPECT_EQ(command("jaud_set_200", 7).first, 1);
    EXPECT_EQ(command("jaud_get_200", -5), std::make_pair(1, 1));
    EXPECT_EQ(effect->getParameterIntValue(HeadphonesEffect::kWidthEnable), 1);
    EXPECT_EQ(command("jaud_set_200", 0).first, 1);
    EXPECT_EQ(command("jaud_get_200", -5), std::make_pair(1, 0));

    // Keys are whole texts: one character more or less, or another case, is unknown.
    for (const char* key : {"jaud_set_2001", "jaud_set_20", "jaud_get_2011", "jaud_get_20",
                            "jaud_set_202", "JAUD_SET_200", ""}) {
        // An unknown key has to return 0 and also leave the caller's value at 77.
        EXPECT_EQ(command(key, 77), std::make_pair(0, 77)) << '"' << key << '"';
    }
    // Both parameters still hold what the last valid commands left, 0 from the switch and 0 from
    // the clamped -40, so none of the unknown keys slipped through to a setter.
    EXPECT_EQ(effect->getParameterIntValue(HeadphonesEffect::kWidthEnable), 0);
    EXPECT_EQ(effect->getParameterValue(HeadphonesEffect::kWidth), 0.0f);
    EXPECT_EQ(effect->command(nullptr, nullptr), 0);
    EXPECT_EQ(effect->command("jaud_get_200", nullptr), 0);
}

TEST(HeadphonesEffect, RefusedRateLeavesEngineUntouchedAcceptedRateRestartsTail) {
    EffectPtr effect = makeEffect();
    // Noise fills the engine with a tail first. On a fresh engine an unwanted reset would change
    // nothing and the comparison after the refused rate would prove little.
    runEffect(*effect, noise(2000, 2, 11), 2);
    // This has to be a copy: engineState() refers to the live engine, which would always equal
    // itself.
    const auto before = std::make_unique<ReverbEngine>(effect->engineState());

    EXPECT_EQ(effect->setSampleRate(3000.0f), 0);
    EXPECT_EQ(effect->getSampleRate(), 44100.0f);
    EXPECT_TRUE(sameState(effect->engineState(), *before));

    EXPECT_EQ(effect->setSampleRate(48000.0f), 1);
    EXPECT_EQ(effect->getSampleRate(), 48000.0f);
    EXPECT_TRUE(sameState(effect->engineState(), *headphonesEngine(48000)));
    const std::vector<float> out = runEffect(*effect, constant(3000, 2, 0.0f), 2);
    EXPECT_TRUE(sameBits(out, constant(3000, 2, 0.0f)));
}

// Rates whose whole part the engine refuses keep the engine's rate; reset still starts the
// tail from silence, filter states included.
TEST(HeadphonesEffect, EngineRefusedRateKeepsRateAndResetsToSilence) {
    for (float rate : {3999.5f, 192001.0f}) {
        SCOPED_TRACE(rate);
        EffectPtr effect = makeEffect();
        // The engine is moved away from its initial 44100 so that keeping the last accepted rate
        // can be told apart from falling back to the default.
        ASSERT_EQ(effect->setSampleRate(48000.0f), 1);
        runEffect(*effect, noise(3000, 2, 5), 2);
        EXPECT_EQ(effect->setSampleRate(rate), 1);
        // The effect reports the rate the host asked for, fraction included, while the engine goes
        // on at 48000, so the two rates may differ.
        EXPECT_EQ(effect->getSampleRate(), rate);
        EXPECT_TRUE(sameState(effect->engineState(), *headphonesEngine(48000)));
        const std::vector<float> out = runEffect(*effect, constant(2000, 2, 0.0f), 2);
        EXPECT_TRUE(sameBits(out, constant(2000, 2, 0.0f)));
    }
}

TEST(HeadphonesEffect, NoRoomIsIdentity) {
    EffectPtr effect = makeEffect();
    effect->setParameterValue(HeadphonesEffect::kRoom, 0.0f);
    std::vector<float> in = noise(3000, 2, 3, 1.5f);
    in[10] = 1e-30f;
    in[11] = -0.0f;
    std::vector<float> out = runEffect(*effect, in, 2);
    // Equal values; only the sign of a zero may differ (-0 + 0 is +0).
    EXPECT_EQ(out[11], 0.0f);
    // The sample is replaced only after its value has been checked, because sameBits would tell +0
    // from -0. Every other sample, the tiny 1e-30 included, must come through with its exact bits.
    out[11] = in[11];
    EXPECT_TRUE(sameBits(out, in));
}

TEST(HeadphonesEffect, FullRoomIsEngineTimesMakeup) {
    const float makeup = std::bit_cast<float>(kFullRoomMakeupBits);
    EXPECT_EQ(makeup, static_cast<float>(1.0 - 0.4));
    // A full-scale click, then silence: while the click is in, the engine output is still
    // 0, so at room 1 the blend is exactly the wet signal on every frame.
    const std::vector<float> in = impulse(6000, 2);
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        EffectPtr effect = makeHostEffect(static_cast<float>(rate));
        effect->setParameterValue(HeadphonesEffect::kRoom, 1.0f);
        const std::vector<float> out = runEffect(*effect, in, 2);

        auto engine = headphonesEngine(rate);
        std::vector<float> wet(in.size());
        // The expected signal comes from the reference routine run on a separate engine, so this
        // also ties the effect's own engine run to that reference. Each float product must match
        // bit for bit, which fixes how the makeup is applied as well as its value.
        reverbProcessReference(*engine, in.data(), wet.data(), 6000);
        std::vector<float> expected(wet.size());
        for (size_t i = 0; i < wet.size(); ++i) expected[i] = wet[i] * makeup;
        EXPECT_TRUE(sameBits(out, expected));
    }
}

// Bypass does not pass the input at unity: the makeup for the current room stays in force, so at
// the default room an input of 0.5 leaves as about 0.44. Switching bypass therefore keeps the
// level of the dry signal.
TEST(HeadphonesEffect, BypassIsInputTimesMakeup) {
    const float makeup = std::bit_cast<float>(kDefaultRoomMakeupBits);
    EffectPtr effect = makeEffect();
    effect->setBypass(1);
    const std::vector<float> in = noise(3000, 2, 8);
    std::vector<float> expected(in.size());
    for (size_t i = 0; i < in.size(); ++i) expected[i] = in[i] * makeup;
    EXPECT_TRUE(sameBits(runEffect(*effect, in, 2), expected));
    // The engine does not run while bypassed.
    EXPECT_TRUE(sameState(effect->engineState(), *headphonesEngine(44100)));
}

// A mono stream must act exactly like a stereo stream with the same sample on both sides. The
// engine states are compared as well, since the mix that feeds the engine must also agree.
TEST(HeadphonesEffect, MonoInputFeedsBothEars) {
    const std::vector<float> mono = noise(3000, 1, 21);
    std::vector<float> doubled(2 * mono.size());
    for (size_t f = 0; f < mono.size(); ++f) doubled[2 * f] = doubled[2 * f + 1] = mono[f];

    EffectPtr monoEffect = makeHostEffect(44100.0f, 1);
    ASSERT_EQ(monoEffect->getChannelCount(0), 1);
    EffectPtr stereoEffect = makeHostEffect(44100.0f, 2);
    EXPECT_TRUE(sameBits(runEffect(*monoEffect, mono, 1), runEffect(*stereoEffect, doubled, 2)));
    EXPECT_TRUE(sameState(monoEffect->engineState(), stereoEffect->engineState()));
}

TEST(HeadphonesEffect, EngineReceivesMeanOfBothChannels) {
    const std::vector<float> left = noise(3000, 1, 4);
    std::vector<float> leftOnly(2 * left.size(), 0.0f), halves(2 * left.size());
    for (size_t f = 0; f < left.size(); ++f) {
        leftOnly[2 * f] = left[f];
        // Both inputs have the same channel mean: for a left sample of 0.8, (0.8 + 0) / 2 and (0.4
        // + 0.4) / 2 are both 0.4. Their dry signals differ, so only the engine states can be
        // compared, not the outputs.
        halves[2 * f] = halves[2 * f + 1] = left[f] * 0.5f;
    }
    EffectPtr a = makeEffect();
    EffectPtr b = makeEffect();
    runEffect(*a, leftOnly, 2);
    runEffect(*b, halves, 2);
    EXPECT_TRUE(sameState(a->engineState(), b->engineState()));
}

// The chunked run equals the effect written out frame by frame, for settings that touch
// every term, stereo and mono, interleaved and separate channel buffers.
TEST(HeadphonesEffect, EqualsPerFrameFormulation) {
    struct Case {
        const char* name;
        int rate;
        int32_t channels;
        // The initialisers below give room, gain, width switch, width and bypass, in that order;
        // empty braces keep the defaults.
        MixSettings settings;
    };
    const Case cases[] = {
        {"defaults", 44100, 2, {}},
        {"wide and loud", 48000, 2, {0.73f, 1.9f, 1, 0.61f, 0}},
        {"bypassed and wide", 22050, 2, {0.5f, 0.8f, 1, 1.0f, 1}},
        {"mono full room wide", 96000, 1, {1.0f, 2.0f, 1, 0.25f, 0}},
        {"low rate", 4000, 2, {0.999f, 0.00390625f, 0, 0.9f, 0}},
    };
    // Not a multiple of 4 or 8, so that every vector loop of the layouts below ends in a tail.
    const int32_t frames = 5003;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> in = noise(frames, c.channels, 99, 1.2f);
        // The index steps by whole frames, so this burst lands on the first channel only. In the
        // stereo cases it makes the two sides differ strongly, which the width term needs to show
        // an effect.
        for (int32_t f = 1000; f < 1400; ++f) in[static_cast<size_t>(f) * c.channels] = 1.0f;

        PerFrameHeadphones reference(c.rate);
        const std::vector<float> expected = reference.run(in, c.channels, c.settings);

        EffectPtr effect = makeHostEffect(static_cast<float>(c.rate), c.channels);
        applySettings(*effect, c.settings);
        // The reference takes the stream in one run and the effect in irregular blocks, so
        // agreement also shows that state carries over correctly between calls.
        EXPECT_TRUE(sameBits(runEffect(*effect, in, c.channels, randomBlocks(7, frames, 700)),
                             expected));
        // The effect's engine stands still during bypass, so the states are compared only where it
        // runs.
        if (c.settings.bypass == 0) {
            EXPECT_TRUE(sameState(effect->engineState(), reference.engine()));
        }

        // Separate channel buffers (stride 1), processed in place.
        EffectPtr separate = makeHostEffect(static_cast<float>(c.rate), c.channels);
        applySettings(*separate, c.settings);
        std::vector<float> left(frames), right(frames);
        for (int32_t f = 0; f < frames; ++f) {
            left[f] = in[static_cast<size_t>(f) * c.channels];
            // For mono the offset c.channels - 1 is 0, so both buffers start with the same
            // samples; for stereo it picks the second channel. Two buffers are needed either way
            // because the output is stereo.
            right[f] = in[static_cast<size_t>(f) * c.channels + (c.channels - 1)];
        }
        float* inPtrs[2] = {left.data(), right.data()};
        ASSERT_EQ(separate->processEvents(0, inPtrs, 1, inPtrs, 1, nullptr, frames), 1);
        std::vector<float> interleaved(2 * static_cast<size_t>(frames));
        for (int32_t f = 0; f < frames; ++f) {
            interleaved[2 * f] = left[f];
            interleaved[2 * f + 1] = right[f];
        }
        EXPECT_TRUE(sameBits(interleaved, expected));

        // Interleaved stereo processed in place.
        if (c.channels == 2) {
            EffectPtr inPlace = makeHostEffect(static_cast<float>(c.rate), 2);
            applySettings(*inPlace, c.settings);
            std::vector<float> buffer = in;
            float* ptrs[2] = {buffer.data(), buffer.data() + 1};
            ASSERT_EQ(inPlace->processEvents(0, ptrs, 2, ptrs, 2, nullptr, frames), 1);
            EXPECT_TRUE(sameBits(buffer, expected));
        }

        // Output one frame above the input in a shared buffer: within one call shorter than
        // the effect's chunk, every input sample must still be read before it is overwritten.
        if (c.channels == 2) {
            constexpr int32_t kShort = 200;
            EffectPtr shifted = makeHostEffect(static_cast<float>(c.rate), 2);
            applySettings(*shifted, c.settings);
            std::vector<float> buffer(in.begin(), in.begin() + 2 * kShort);
            // One extra frame makes room for the shifted output: 400 input floats plus 2 give 402,
            // and the output fills indices 2 to 401. Output frame 0 lands on input frame 1, so
            // writing too early would corrupt the next frame's input.
            buffer.insert(buffer.end(), 2, 0.0f);
            float* inPtrs2[2] = {buffer.data(), buffer.data() + 1};
            float* outPtrs2[2] = {buffer.data() + 2, buffer.data() + 3};
            ASSERT_EQ(shifted->processEvents(0, inPtrs2, 2, outPtrs2, 2, nullptr, kShort), 1);
            EXPECT_TRUE(sameBits(std::vector<float>(buffer.begin() + 2, buffer.end()),
                                 std::vector<float>(expected.begin(), expected.begin() + 2 * kShort)));
        }
    }
}

// processBlock leaves every channel pointer advanced by frames * stride.
TEST(HeadphonesEffect, ProcessBlockAdvancesChannelPointers) {
    for (int32_t channels : {1, 2}) {
        SCOPED_TRACE(channels);
        EffectPtr effect = makeHostEffect(44100.0f, channels);
        std::vector<float> in(3 * 600, 0.25f), out(3 * 600, 0.0f);
        // Mono passes a null second input pointer. It must not be read, and it must still be null
        // afterwards instead of being advanced with the others.
        float* inPtrs[4] = {in.data(), channels == 2 ? in.data() + 1 : nullptr, nullptr, nullptr};
        float* outPtrs[4] = {out.data(), out.data() + 1, nullptr, nullptr};
        effect->processBlock(0, inPtrs, 3, outPtrs, 3, 600);
        // With 600 frames at stride 3 each used pointer moves by 1800, so the second channel,
        // which starts at offset 1, ends at 1801. The stride exceeds the channel count, so
        // advancing by frames times channels would be caught.
        EXPECT_EQ(inPtrs[0], in.data() + 1800);
        EXPECT_EQ(inPtrs[1], channels == 2 ? in.data() + 1801 : nullptr);
        EXPECT_EQ(outPtrs[0], out.data() + 1800);
        EXPECT_EQ(outPtrs[1], out.data() + 1801);
        for (size_t f = 0; f < 600; ++f) EXPECT_EQ(out[3 * f + 2], 0.0f) << f;  // not a channel
    }
}

}  // namespace
}  // namespace corvane::test

// What hosts rely on beyond the sound itself: the result does not depend on how a stream is
// cut into blocks, reset really starts over, every format and block size gives finite output
// exactly where asked, and a tail dies down to the fixed-point network's residue.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "effect_test_support.h"

namespace corvane::test {
namespace {

// ---- Block-partition invariance.

// A run of changes over a 4000-frame stream: one untimed, several timed, two at one frame,
// a whole parameter set at one frame, and one beyond the stream.
void queueChanges(TestRecordList& list) {
    list.push(makeFloatValueRecord(HeadphonesEffect::kRoom, 0.5f));
    list.push(makeFloatValueRecord(HeadphonesEffect::kRoom, 0.8f, 0, 0, 400));
    list.push(makeBypassRecord(1, 1000));
    list.push(makeIntValueRecord(HeadphonesEffect::kWidthEnable, 1, 1200));
    list.push(makeFloatValueRecord(HeadphonesEffect::kWidth, 0.7f, 0, 0, 1200));
    list.push(makeBypassRecord(0, 1701));
    list.push(makeFloatValueRecord(HeadphonesEffect::kGain, 1.7f, 0, 0, 2500));
    list.push(makeSetBeginRecord(2900));
    list.push(makeFloatValueRecord(HeadphonesEffect::kRoom, 0.1f, 0, 0, 2900));
    list.push(makeFloatValueRecord(HeadphonesEffect::kGain, 0.5f, 0, 0, 2900));
    list.push(makeSetEndRecord(2900));
    list.push(makeFloatValueRecord(HeadphonesEffect::kRoom, 1.0f, 0, 0, 3999));
    list.push(makeFloatValueRecord(HeadphonesEffect::kRoom, 0.0f, 0, 0, 9000));
}

TEST(HeadphonesRobustness, OutputDoesNotDependOnBlockPartition) {
    constexpr int32_t kFrames = 4000;
    constexpr int64_t kStart = 12345;  // positions need not start at 0
    std::vector<float> in = noise(kFrames, 2, 17, 0.9f);
    for (int32_t f = 1500; f < 1600; ++f) in[2 * f] = 1.0f;  // a burst on the left only

    struct Partition {
        const char* name;
        std::vector<int32_t> blocks;
    };
    const Partition partitions[] = {
        {"blocks of 1", blocksOf(1, kFrames)},
        {"blocks of 17", blocksOf(17, kFrames)},
        {"random sizes", randomBlocks(3, kFrames, 900)},
        {"random small sizes", randomBlocks(5, kFrames, 40)},
    };

    for (bool timed : {false, true}) {
        auto render = [&](const std::vector<int32_t>& blocks) {
            EffectPtr effect = makeHostEffect(44100.0f);
            TestRecordList list;
            if (timed) {
                queueChanges(list);
                // Timed records are positions in the stream; shift them to its start.
                for (auto& r : list.records) {
                    int64_t t;
                    std::memcpy(&t, r.data(), sizeof t);
                    if (t != kUntimed) t += kStart;
                    std::memcpy(r.data(), &t, sizeof t);
                }
            }
            std::vector<float> out = runEffect(*effect, in, 2, blocks, timed ? &list : nullptr, kStart);
            if (timed) {
                EXPECT_EQ(list.records.size(), 1u);  // the record beyond the stream
            }
            return out;
        };
        const std::vector<float> whole = render({kFrames});
        for (const Partition& p : partitions) {
            EXPECT_TRUE(sameBits(render(p.blocks), whole))
                << p.name << (timed ? ", with timed records" : ", no records");
        }
    }
}

// A timed change takes effect exactly at its frame: before it the output is that of the old
// settings, from it on that of the new ones.
TEST(HeadphonesRobustness, TimedChangeTakesEffectAtItsFrame) {
    const std::vector<float> in = noise(1000, 2, 23);
    EffectPtr effect = makeHostEffect(44100.0f);
    TestRecordList list;
    list.push(makeBypassRecord(1, 600));
    const std::vector<float> out = runEffect(*effect, in, 2, {1000}, &list);

    PerFrameHeadphones reference(44100);
    std::vector<float> expected = reference.run(in, 2, MixSettings{});
    const std::vector<float> tail(in.begin() + 1200, in.end());
    const std::vector<float> bypassed = reference.run(tail, 2, MixSettings{0.3f, 1.0f, 0, 0.0f, 1});
    std::copy(bypassed.begin(), bypassed.end(), expected.begin() + 1200);
    EXPECT_TRUE(sameBits(out, expected));
}

// ---- Reset.

TEST(HeadphonesRobustness, ResetAfterUseEqualsFreshEffect) {
    const std::vector<float> probe = impulse(3000, 2);
    for (float rate : {44100.0f, 48000.0f, 8000.0f, 192001.0f}) {
        SCOPED_TRACE(rate);
        EffectPtr fresh = makeHostEffect(rate);
        EffectPtr used = makeHostEffect(rate);
        runEffect(*used, noise(5000, 2, 31), 2);
        ASSERT_EQ(used->reset(), 1);
        EXPECT_TRUE(sameState(used->engineState(), fresh->engineState()));
        EXPECT_TRUE(sameBits(runEffect(*used, probe, 2), runEffect(*fresh, probe, 2)));
    }
}

// ---- Validator-style sweep.

constexpr uint32_t kSentinelBits = 0x7FC0DEADu;  // a quiet NaN nothing computes

struct SweepInput {
    const char* name;
    std::function<std::vector<float>(int32_t frames, float rate)> make;
};

// Runs one signal through a fresh effect in blocks of `block` into a sentinel-filled buffer
// with guard frames on both sides; returns the first problem found, or "".
std::string sweepOnce(float rate, int32_t block, const SweepInput& input, int32_t frames) {
    constexpr int32_t kGuard = 8;
    EffectPtr effect = makeHostEffect(rate, 2, block);
    std::vector<float> in = input.make(frames, rate);
    std::vector<float> buffer(2 * static_cast<size_t>(frames + 2 * kGuard),
                              std::bit_cast<float>(kSentinelBits));
    float* out = buffer.data() + 2 * kGuard;
    for (int32_t done = 0; done < frames; done += block) {
        const int32_t n = std::min(block, frames - done);
        float* inPtrs[2] = {in.data() + 2 * done, in.data() + 2 * done + 1};
        float* outPtrs[2] = {out + 2 * done, out + 2 * done + 1};
        if (effect->processEvents(done, inPtrs, 2, outPtrs, 2, nullptr, n) != 1) {
            return "processEvents did not return 1";
        }
    }
    const bool silence = std::string(input.name) == "silence";
    for (size_t i = 0; i < buffer.size(); ++i) {
        const int64_t frame = static_cast<int64_t>(i / 2) - kGuard;
        const uint32_t bits = std::bit_cast<uint32_t>(buffer[i]);
        const bool inside = frame >= 0 && frame < frames;
        if (!inside && bits != kSentinelBits) return "written beyond the block at frame " + std::to_string(frame);
        if (inside && !std::isfinite(buffer[i])) return "not finite at frame " + std::to_string(frame);
        if (inside && silence && bits != 0) return "silence gave non-zero at frame " + std::to_string(frame);
    }
    return "";
}

TEST(HeadphonesRobustness, ValidatorSweep) {
    const float rates[] = {4000.0f, 8000.0f, 22050.0f, 44100.0f, 48000.0f,
                           88200.0f, 96000.0f, 192000.0f, 3999.5f, 192001.0f};
    const int32_t blocks[] = {1, 17, 64, 512, 4096};
    const SweepInput inputs[] = {
        {"silence", [](int32_t n, float) { return constant(n, 2, 0.0f); }},
        {"impulse", [](int32_t n, float) { return impulse(n, 2); }},
        {"full-scale square",
         [](int32_t n, float rate) { return square(n, 2, std::max(2, static_cast<int32_t>(rate / 441.0f))); }},
        {"DC", [](int32_t n, float) { return constant(n, 2, 1.0f); }},
        {"noise", [](int32_t n, float) { return noise(n, 2, 77); }},
    };
    // Long enough for two of the largest blocks and a partial one.
    constexpr int32_t kFrames = 2 * 4096 + 1000;

    std::vector<std::string> problems;
    for (float rate : rates) {
        for (int32_t block : blocks) {
            for (const SweepInput& input : inputs) {
                const std::string problem = sweepOnce(rate, block, input, kFrames);
                if (!problem.empty()) {
                    problems.push_back(std::to_string(rate) + " Hz, block " + std::to_string(block) +
                                       ", " + input.name + ": " + problem);
                }
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " failing cases, first: " << problems.front();
}

// ---- Samples that are not numbers.

// A host may hand over samples that are not numbers or infinite (a broken decoder or
// filter before us): in the dry path they are heard as silence, so the output stays finite
// in every mode. The engine itself takes them as its own input conversion does (NaN as 0,
// infinities as full scale), so with reverberation the result is finite, not silent.
TEST(HeadphonesRobustness, NonFiniteInputIsHeardAsSilenceInTheDryPath) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Mode {
        const char* name;
        int32_t bypass;
        float room;
        int32_t widthOn;
        bool dryOnly;  // the output is then the silenced input's, bit for bit
    };
    const Mode modes[] = {{"bypass", 1, 0.3f, 0, true},
                          {"no room", 0, 0.0f, 1, true},
                          {"reverb", 0, 1.0f, 0, false},
                          {"reverb and width", 0, 0.3f, 1, false}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        EffectPtr hostile = makeEffect();
        EffectPtr quiet = makeEffect();
        for (HeadphonesEffect* e : {hostile.get(), quiet.get()}) {
            e->setBypass(mode.bypass);
            e->setParameterValue(HeadphonesEffect::kRoom, mode.room);
            e->setParameterIntValue(HeadphonesEffect::kWidthEnable, mode.widthOn);
            e->setParameterValue(HeadphonesEffect::kWidth, 1.0f);
            e->setParameterValue(HeadphonesEffect::kGain, 2.0f);
        }
        std::vector<float> input = noise(256, 2, 5);
        std::vector<float> silenced = input;
        const float bad[] = {nan, inf, -inf, -nan};
        for (size_t i = 0; i < 4; ++i) {
            input[40 + 7 * i] = bad[i];
            silenced[40 + 7 * i] = 0.0f;
        }
        const std::vector<float> out = runEffect(*hostile, input, 2);
        const std::vector<float> expected = runEffect(*quiet, silenced, 2);
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_TRUE(std::isfinite(out[i])) << i;
            if (mode.dryOnly) {
                ASSERT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(expected[i]))
                    << i;
            }
        }
    }
}

// ---- Residue.

// Ten seconds after a full-scale burst the output has settled near the fixed-point network's
// DC residue, below -90 dBFS, at every rate and with the reverberation fully up.
TEST(HeadphonesRobustness, TailSettlesBelowMinus90DbfsAfterTenSeconds) {
    const float rates[] = {4000.0f, 8000.0f, 22050.0f, 44100.0f, 48000.0f,
                           88200.0f, 96000.0f, 192000.0f, 3999.5f, 192001.0f};
    constexpr int32_t kBlock = 4096;
    for (float rate : rates) {
        SCOPED_TRACE(rate);
        EffectPtr effect = makeHostEffect(rate, 2, kBlock);
        effect->setParameterValue(HeadphonesEffect::kRoom, 1.0f);
        const int32_t second = static_cast<int32_t>(rate);
        const int32_t burst = second / 4;
        runEffect(*effect, noise(burst, 2, 1234), 2, blocksOf(kBlock, burst));

        // Silence for ten seconds, then measure the peak over the next tenth of a second.
        const std::vector<float> silence = constant(kBlock, 2, 0.0f);
        for (int64_t done = 0; done < 10LL * second; done += kBlock) {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(kBlock, 10LL * second - done));
            runEffect(*effect, std::vector<float>(silence.begin(), silence.begin() + 2 * n), 2);
        }
        const std::vector<float> window = runEffect(*effect, constant(second / 10, 2, 0.0f), 2,
                                                    blocksOf(kBlock, second / 10));
        float peak = 0.0f;
        for (float v : window) peak = std::max(peak, std::fabs(v));
        const double dbfs = peak > 0.0f ? 20.0 * std::log10(peak) : -400.0;
        EXPECT_LT(dbfs, -90.0) << "peak " << peak;
        RecordProperty("residue_dbfs_" + std::to_string(static_cast<int>(rate)), std::to_string(dbfs));
    }
}

}  // namespace
}  // namespace corvane::test

// processEvents: timed records split a block into runs; the default processBlock copies
// input channels to output channels.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/control_record.h"
#include "tests/support/queue_record_list.h"
#include "tests/framework/test_effect.h"

namespace corvane {
namespace {

using test::QueueRecordList;
using test::TestEffect;

// Separate left and right buffers with a guard zone after the block.
struct StereoBuffers {
    // Outputs start at -9, so a write past the requested frames shows as a changed guard value.
    // The inputs hold samples there too, so copying too many frames would bring in something other
    // than -9.
    static constexpr int kGuard = 16;
    explicit StereoBuffers(int frames)
        : inLeft(frames + kGuard), inRight(frames + kGuard), outLeft(frames + kGuard, -9.0f),
          outRight(frames + kGuard, -9.0f) {
        for (int i = 0; i < frames + kGuard; ++i) {
            inLeft[static_cast<size_t>(i)] = static_cast<float>(i + 1);
            inRight[static_cast<size_t>(i)] = -static_cast<float>(i + 1);
        }
        // These point into this object's own vectors. A copied StereoBuffers would still point at
        // the samples of its source, so build each one in place.
        in[0] = inLeft.data();
        in[1] = inRight.data();
        out[0] = outLeft.data();
        out[1] = outRight.data();
    }
    std::vector<float> inLeft, inRight, outLeft, outRight;
    float* in[2];
    float* out[2];
};

// One expected run: the position of its first frame, its length, and the level and mix in force
// while it ran. Bypass is not part of it, so a test that cares checks `runs[i].bypass` itself.
struct RunCase {
    int64_t position;
    int32_t frames;
    float level;
    float mix;
};

void expectRuns(const TestEffect& effect, std::initializer_list<RunCase> expected) {
    // A wrong count ends this helper before the loop can read entries that no run filled. ASSERT
    // returns only from here; the calling test carries on with its own checks.
    ASSERT_EQ(effect.runCount, static_cast<int>(expected.size()));
    size_t i = 0;
    for (const RunCase& r : expected) {
        const TestEffect::Run& run = effect.runs[i];
        EXPECT_EQ(run.position, r.position) << "run " << i;
        EXPECT_EQ(run.frames, r.frames) << "run " << i;
        EXPECT_EQ(run.level, r.level) << "run " << i;
        EXPECT_EQ(run.mix, r.mix) << "run " << i;
        ++i;
    }
}

// Ramp words belong to the block whose record brought them: the next call starts without
// them, whether it brings records or not, and a ramp set outside any call is cleared too.
TEST(ProcessEvents, RampWordsLastUntilTheNextCall) {
    TestEffect effect;
    StereoBuffers b(64);
    QueueRecordList list;
    // Time 0 is the first frame of the block, so the record is due in this call. Index 3 is
    // `spread`, and 11 and -22 are its two ramp words.
    list.push(makeFloatValueRecord(3, 0.5f, 11, -22, 0));
    effect.processEvents(0, b.in, 1, b.out, 1, &list, 64);
    EXPECT_EQ(effect.spread.ramp[0], 11);
    EXPECT_EQ(effect.spread.ramp[1], -22);
    effect.processEvents(64, b.in, 1, b.out, 1, nullptr, 64);
    EXPECT_EQ(effect.spread.ramp[0], 0);
    EXPECT_EQ(effect.spread.ramp[1], 0);

    // Set directly rather than by a record, then followed by a list with nothing in it: clearing
    // must depend neither on a record arriving nor on the list being null.
    effect.mix.setRamp(5, 6);
    QueueRecordList empty;
    effect.processEvents(128, b.in, 1, b.out, 1, &empty, 64);
    EXPECT_EQ(effect.mix.ramp[0], 0);
    EXPECT_EQ(effect.mix.ramp[1], 0);
}

TEST(ProcessEvents, RecordsAtTheStartAndInsideTheBlockSplitIt) {
    TestEffect effect;
    StereoBuffers b(256);
    QueueRecordList list;
    // Index 1 is level and index 0 is mix, which start at 1.0 and 0.25. A record due at the
    // block's own position takes effect before the first run and leaves no empty run ahead of it.
    list.push(makeFloatValueRecord(1, 0.5f, 0, 0, 0));
    list.push(makeFloatValueRecord(1, 0.25f, 0, 0, 100));
    list.push(makeFloatValueRecord(0, 0.9f, 0, 0, 100));
    EXPECT_EQ(effect.processEvents(0, b.in, 1, b.out, 1, &list, 256), 1);
    // Both records at 100 share one split: 100 frames with the old values, then 256 - 100 = 156
    // with both new ones.
    expectRuns(effect, {{0, 100, 0.5f, 0.25f}, {100, 156, 0.25f, 0.9f}});
    EXPECT_TRUE(list.records.empty());
    // The two runs continued from each other's pointers: the output is one unbroken copy.
    for (size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(b.outLeft[i], b.inLeft[i]) << i;
        ASSERT_EQ(b.outRight[i], b.inRight[i]) << i;
    }
}

TEST(ProcessEvents, UntimedRecordsApplyAtOnceAndLaterOnesWaitForTheirBlock) {
    TestEffect effect;
    StereoBuffers b(512);
    QueueRecordList list;
    list.push(makeFloatValueRecord(1, 0.5f));  // untimed
    // Position 300 lies beyond the first block, which covers 0 to 255, so this record must stay
    // queued for the second call.
    list.push(makeFloatValueRecord(0, 0.9f, 0, 0, 300));
    effect.processEvents(0, b.in, 1, b.out, 1, &list, 256);
    expectRuns(effect, {{0, 256, 0.5f, 0.25f}});
    EXPECT_EQ(list.records.size(), 1u);
    EXPECT_EQ(b.outLeft[256], -9.0f);  // nothing beyond the block is touched
    EXPECT_EQ(b.outRight[256], -9.0f);

    effect.clearRuns();
    // The second call starts at position 256, so its pointers move on by 256 frames as well. The
    // waiting record then falls 300 - 256 = 44 frames in, leaving 212.
    float* in2[2] = {b.inLeft.data() + 256, b.inRight.data() + 256};
    float* out2[2] = {b.outLeft.data() + 256, b.outRight.data() + 256};
    effect.processEvents(256, in2, 1, out2, 1, &list, 256);
    expectRuns(effect, {{256, 44, 0.5f, 0.25f}, {300, 212, 0.5f, 0.9f}});
    EXPECT_TRUE(list.records.empty());
    EXPECT_EQ(b.outLeft[511], b.inLeft[511]);
    EXPECT_EQ(b.outLeft[512], -9.0f);
}

TEST(ProcessEvents, ARecordAtTheEndIsAppliedAfterTheLastRun) {
    TestEffect effect;
    StereoBuffers b(256);
    QueueRecordList list;
    // Position 256 is one past the last frame, and a record there is still due in this call: the
    // only run sees level 1.0, and 0.5 holds afterwards. The record at 257 stays in the list.
    list.push(makeFloatValueRecord(1, 0.5f, 0, 0, 256));
    list.push(makeFloatValueRecord(0, 0.9f, 0, 0, 257));
    effect.processEvents(0, b.in, 1, b.out, 1, &list, 256);
    expectRuns(effect, {{0, 256, 1.0f, 0.25f}});
    EXPECT_EQ(effect.level.value(), 0.5f);
    EXPECT_EQ(list.records.size(), 1u);
}

TEST(ProcessEvents, ATimedSetIsAppliedWholeAtItsFrame) {
    TestEffect effect;
    StereoBuffers b(256);
    QueueRecordList list;
    list.push(makeSetBeginRecord(50));
    // Only the time of the begin record, 50, places the set. Were 9999 used, level and bypass
    // would not change in this block. The record at 200 follows the set and splits again: 50 + 150
    // = 200, then 56 frames to the end.
    list.push(makeFloatValueRecord(1, 0.5f, 0, 0, 9999));  // times inside a set do not count
    list.push(makeBypassRecord(1, 9999));
    list.push(makeSetEndRecord(9999));
    list.push(makeFloatValueRecord(0, 0.9f, 0, 0, 200));
    list.push(makeFloatValueRecord(0, 0.1f, 0, 0, 1000));
    effect.processEvents(0, b.in, 1, b.out, 1, &list, 256);
    expectRuns(effect, {{0, 50, 1.0f, 0.25f}, {50, 150, 0.5f, 0.25f}, {200, 56, 0.5f, 0.9f}});
    EXPECT_EQ(effect.runs[0].bypass, 0);
    EXPECT_EQ(effect.runs[1].bypass, 1);
    EXPECT_EQ(list.records.size(), 1u);
}

TEST(ProcessEvents, WithoutRecordsTheBlockIsOneRun) {
    TestEffect effect;
    StereoBuffers b(64);
    // This position does not fit in 32 bits, so cutting it short anywhere on the way to the run
    // would show in the comparison.
    EXPECT_EQ(effect.processEvents(-5000000000LL, b.in, 1, b.out, 1, nullptr, 64), 1);
    expectRuns(effect, {{-5000000000LL, 64, 1.0f, 0.25f}});
    EXPECT_EQ(b.outRight[63], b.inRight[63]);
    EXPECT_EQ(b.outRight[64], -9.0f);
}

// A block may reach past the largest 64-bit position: with a list it must run exactly as
// without one, split at the records inside it.
TEST(ProcessEvents, ABlockPastTheLargestPositionIsStillProcessed) {
    constexpr int64_t kLast = INT64_MAX;
    struct Case {
        const char* name;
        int64_t position;
        std::vector<ControlRecord> records;
        // The list does not own its elements. Their array lives as long as `cases` because each
        // Case is an aggregate built in place from braces; giving Case a constructor or copying
        // the cases elsewhere could leave it dangling.
        std::initializer_list<RunCase> runs;
        size_t recordsLeft;
    };
    // Here position + 64 exceeds INT64_MAX, except in the case starting at kLast - 63, whose last
    // frame is exactly kLast. A record at kLast - 4 is 6 frames into a block from kLast - 10,
    // which leaves 58.
    const Case cases[] = {
        {"no list", kLast - 10, {}, {{kLast - 10, 64, 1.0f, 0.25f}}, 0},
        {"empty list", kLast - 10, {}, {{kLast - 10, 64, 1.0f, 0.25f}}, 0},
        {"record inside",
         kLast - 10,
         {makeFloatValueRecord(1, 0.5f, 0, 0, kLast - 4)},
         {{kLast - 10, 6, 1.0f, 0.25f}, {kLast - 4, 58, 0.5f, 0.25f}},
         0},
        {"record at the last position",
         kLast - 63,
         {makeFloatValueRecord(1, 0.5f, 0, 0, kLast)},
         {{kLast - 63, 63, 1.0f, 0.25f}, {kLast, 1, 0.5f, 0.25f}},
         0},
        {"block starting at the last position", kLast, {}, {{kLast, 64, 1.0f, 0.25f}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEffect effect;
        StereoBuffers b(64);
        QueueRecordList list;
        for (const ControlRecord& r : c.records) list.push(r);
        // The first two cases hold the same data, and the name alone decides whether a null list
        // is passed. Renaming "no list" here or in the table would quietly drop that case.
        const bool withList = c.name != std::string_view("no list");
        EXPECT_EQ(effect.processEvents(c.position, b.in, 1, b.out, 1,
                                       withList ? &list : nullptr, 64),
                  1);
        expectRuns(effect, c.runs);
        EXPECT_EQ(list.records.size(), c.recordsLeft);
        EXPECT_EQ(b.outLeft[63], b.inLeft[63]);
        EXPECT_EQ(b.outLeft[64], -9.0f);
    }
}

// The distance from a very negative position to a record far ahead does not fit a signed
// 64-bit number; the record is simply after the block.
TEST(ProcessEvents, ARecordFarAheadOfAVeryNegativePositionWaits) {
    TestEffect effect;
    StereoBuffers b(64);
    QueueRecordList list;
    list.push(makeFloatValueRecord(1, 0.5f, 0, 0, INT64_MAX));
    // The true distance is 2^64 - 2, which would wrap to -2 as a signed number and make the record
    // look overdue.
    effect.processEvents(INT64_MIN + 1, b.in, 1, b.out, 1, &list, 64);
    expectRuns(effect, {{INT64_MIN + 1, 64, 1.0f, 0.25f}});
    EXPECT_EQ(list.records.size(), 1u);
}

TEST(ProcessEvents, UntimedRecordsApplyAtOnceAtANegativePosition) {
    TestEffect effect;
    StereoBuffers b(64);
    QueueRecordList list;
    list.push(makeFloatValueRecord(1, 0.5f));
    effect.processEvents(-10, b.in, 1, b.out, 1, &list, 64);
    // A single run at level 0.5 shows that the record neither waited nor split the block.
    expectRuns(effect, {{-10, 64, 0.5f, 0.25f}});
}

TEST(ProcessEvents, EmptyAndNegativeBlocksProcessNothingButApplyDueRecords) {
    // A negative count must act like zero, with the block ending where it starts, at 10. Taken
    // literally, -5 would put the end at 5 and leave the record at 10 waiting.
    for (int32_t frames : {0, -5}) {
        TestEffect effect;
        StereoBuffers b(4);
        QueueRecordList list;
        list.push(makeFloatValueRecord(1, 0.5f, 0, 0, 10));
        list.push(makeFloatValueRecord(0, 0.9f, 0, 0, 11));
        EXPECT_EQ(effect.processEvents(10, b.in, 1, b.out, 1, &list, frames), 1);
        EXPECT_EQ(effect.runCount, 0) << frames;
        EXPECT_EQ(effect.level.value(), 0.5f) << frames;
        EXPECT_EQ(list.records.size(), 1u) << frames;
        EXPECT_EQ(b.outLeft[0], -9.0f);
    }
}

TEST(ProcessEvents, MissingBuffersAreRefused) {
    TestEffect effect;
    StereoBuffers b(4);
    EXPECT_EQ(effect.processEvents(0, nullptr, 1, b.out, 1, nullptr, 4), 0);
    EXPECT_EQ(effect.processEvents(0, b.in, 1, nullptr, 1, nullptr, 4), 0);
    EXPECT_EQ(effect.runCount, 0);
}

TEST(ProcessEvents, ClearsRampWordsAtTheStartOfEveryBlock) {
    TestEffect effect;
    StereoBuffers b(8);
    QueueRecordList list;
    list.push(makeFloatValueRecord(0, 0.5f, 11, 22, 4));
    effect.processEvents(0, b.in, 1, b.out, 1, &list, 8);
    EXPECT_EQ(effect.mix.ramp[0], 11);  // set inside this block
    // Even a call with no frames and no list clears the words left by the block before.
    effect.processEvents(8, b.in, 1, b.out, 1, nullptr, 0);
    EXPECT_EQ(effect.mix.ramp[0], 0);
    EXPECT_EQ(effect.mix.ramp[1], 0);
}

TEST(ProcessEvents, AlternateEntriesProcessNothing) {
    TestEffect effect;
    StereoBuffers b(8);
    QueueRecordList list;
    // An untimed record would be applied at once by processEvents; here it must still be in the
    // list afterwards.
    list.push(makeBypassRecord(1));
    EXPECT_EQ(effect.processAlternateA(0, b.in, 1, b.out, 1, &list, 8), 0);
    EXPECT_EQ(effect.processAlternateB(0, b.in, 1, b.out, 1, &list, 8), 0);
    EXPECT_EQ(effect.runCount, 0);
    EXPECT_EQ(b.outLeft[0], -9.0f);
    EXPECT_EQ(list.records.size(), 1u);
}

TEST(DefaultProcessBlock, InterleavedStereoIsCopied) {
    TestEffect effect;
    std::vector<float> in = {1, -1, 2, -2, 3, -3, 4, -4};
    std::vector<float> out(10, -9.0f);
    float* inPointers[2] = {in.data(), in.data() + 1};
    float* outPointers[2] = {out.data(), out.data() + 1};
    // The 2 after each pointer array is the step between samples of one channel, not a channel
    // count; separate buffers pass 1. Four frames fill eight floats, and the last two of `out` act
    // as a guard.
    effect.processEvents(0, inPointers, 2, outPointers, 2, nullptr, 4);
    EXPECT_EQ(out, (std::vector<float>{1, -1, 2, -2, 3, -3, 4, -4, -9, -9}));
}

TEST(DefaultProcessBlock, MonoInputFeedsEveryOutput) {
    TestEffect effect;
    effect.setChannelCount(0, 1);
    // Fatal on purpose: `inPointers` below has a single entry, so an effect still set to two
    // inputs would read past it.
    ASSERT_EQ(effect.getChannelCount(0), 1);
    std::vector<float> in = {1, 2, 3};
    std::vector<float> left(3), right(3);
    float* inPointers[1] = {in.data()};
    float* outPointers[2] = {left.data(), right.data()};
    effect.processEvents(0, inPointers, 1, outPointers, 1, nullptr, 3);
    EXPECT_EQ(left, in);
    EXPECT_EQ(right, in);
}

// An effect whose capability list allows stereo in, mono out: the later input overwrites.
class DownmixEffect : public TestEffect {
public:
    void CORVANE_SLOT_CALL describeCapabilities() noexcept override {
        addCapability(CapabilityKind::MainChannels, 2, 1, 0.0f, 0.0f);
    }
};

TEST(DefaultProcessBlock, WithMoreInputsThanOutputsTheLastInputWins) {
    DownmixEffect effect;
    // An empty list is filled again when next needed, this time through the override above. A base
    // class constructor cannot reach that override, so entries made during construction would not
    // allow mono output.
    effect.capabilities.clear();
    effect.setChannelCount(1, 1);
    ASSERT_EQ(effect.getChannelCount(1), 1);
    std::vector<float> left = {1, 2}, right = {-1, -2};
    std::vector<float> mono(2);
    float* inPointers[2] = {left.data(), right.data()};
    float* outPointers[1] = {mono.data()};
    effect.processEvents(0, inPointers, 1, outPointers, 1, nullptr, 2);
    // Mixing the two inputs would give zeros, since left and right are opposites, so this tells
    // overwriting from summing.
    EXPECT_EQ(mono, right);
}

}  // namespace
}  // namespace corvane

// Processing edge cases, run through every implementation of the engine.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine_test_support.h"

namespace corvane {
namespace {

using test::headphonesEngine;
using Process = void (*)(ReverbEngine&, const float*, float*, int);

// Runs each processing edge case through every implementation listed at the end, each paired with
// the path that decides whether this processor can run it. The fixture feeds interleaved stereo to
// the implementation in calls of a chosen length. An engine carries its filter and ring state from
// one call to the next, so tests that compare two runs copy the engine before either run starts.
// Most of them then compare the whole engine record as well as the output, which catches a wrong
// state that has not yet become audible.
struct Implementation {
    const char* name;
    ReverbPath path;  // the path it runs, for skipping those this processor lacks
    Process process;
    friend void PrintTo(const Implementation& i, std::ostream* os) { *os << i.name; }
};

// Makes the path a template argument, because a Process pointer has no parameter to pass it in.
template <ReverbPath path>
void processThrough(ReverbEngine& e, const float* in, float* out, int frames) {
    reverbProcessWith(path, e, in, out, frames);
}

class ReverbProcessTest : public ::testing::TestWithParam<Implementation> {
protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running.
        if (!reverbPathAvailable(GetParam().path)) GTEST_SKIP() << "processor lacks this path";
    }

    // Runs `in` (interleaved stereo) through the engine in calls of `callFrames` frames.
    std::vector<float> run(ReverbEngine& e, const std::vector<float>& in, int callFrames) {
        // The filler is a value no test expects, so a sample the engine fails to write shows up as
        // a mismatch.
        std::vector<float> out(in.size(), 123.0f);
        const int frames = static_cast<int>(in.size() / 2);
        for (int done = 0; done < frames; done += callFrames) {
            // The last call takes what is left: 30000 frames in calls of 777 make 38 full calls
            // and one of 474.
            const int n = std::min(callFrames, frames - done);
            GetParam().process(e, in.data() + 2 * done, out.data() + 2 * done, n);
        }
        return out;
    }
    std::vector<float> run(ReverbEngine& e, const std::vector<float>& in) {
        return run(e, in, static_cast<int>(in.size() / 2));
    }
};

std::vector<float> constantFrames(int frames, float left, float right) {
    std::vector<float> v(2 * frames);
    for (int i = 0; i < frames; ++i) {
        v[2 * i] = left;
        v[2 * i + 1] = right;
    }
    return v;
}

bool allZeroBits(const std::vector<float>& v) {
    // Goes through sameBits because a plain float comparison would accept -0.0 as 0.0.
    return test::sameBits(v, std::vector<float>(v.size(), 0.0f));
}

TEST_P(ReverbProcessTest, SilenceGivesExactZeroForever) {
    auto e = headphonesEngine(48000);
    const auto silence = constantFrames(30000, 0.0f, 0.0f);
    EXPECT_TRUE(allZeroBits(run(*e, silence, 777)));
    // Continues on the same engine, now in a single call, so the silence lasts 60000 frames in
    // all.
    EXPECT_TRUE(allZeroBits(run(*e, silence)));
}

TEST_P(ReverbProcessTest, ImpulseAt48000) {
    auto e = headphonesEngine(48000);
    auto in = constantFrames(200, 0.0f, 0.0f);
    in[0] = in[1] = 1.0f;

    // The first frame runs on a copy, so the filter state can be read after exactly one frame
    // while e stays fresh for the full run.
    auto first = test::copyOf(*e);
    std::vector<float> firstOut(2);
    GetParam().process(*first, in.data(), firstOut.data(), 1);
    // The pair of 1.0 becomes 1 << 20 in Q20, and the filters work on 8 times that, 8388608.
    EXPECT_EQ(first->hpInPrev, 8388608);
    EXPECT_EQ(first->hpOutPrev, 8257008);
    EXPECT_EQ(first->lpOutPrev, 7224882);

    const auto out = run(*e, in);
    // At 48000 Hz the pre-delay tap lies at position 140, so the impulse is first heard in frame
    // 140, at out[280] and out[281].
    for (int i = 0; i < 140; ++i) {
        ASSERT_EQ(out[2 * i], 0.0f) << "frame " << i;
        ASSERT_EQ(out[2 * i + 1], 0.0f) << "frame " << i;
    }
    // Exact equality is sound here: the integer has fewer than 24 bits and the factor is a power
    // of two, so the float holds the product without rounding.
    EXPECT_EQ(out[280], -903110 * 0x1p-20f);
    EXPECT_EQ(out[281], -903110 * 0x1p-20f);
    EXPECT_EQ(out[282], -198263 * 0x1p-20f);
    EXPECT_EQ(out[283], -198263 * 0x1p-20f);
}

TEST_P(ReverbProcessTest, OppositeChannelsAreSilence) {
    auto e = headphonesEngine(44100);
    auto quiet = test::copyOf(*e);
    EXPECT_TRUE(allZeroBits(run(*e, constantFrames(500, 1.0f, -1.0f))));
    // Only the state this run leaves behind matters; its output is dropped.
    run(*quiet, constantFrames(500, 0.0f, 0.0f));
    EXPECT_TRUE(test::sameState(*e, *quiet));
}

TEST_P(ReverbProcessTest, InputConversionTiesToEven) {
    const float step = 0x1p-21f;
    struct Case { float value; int32_t internal; };  // internal = 8 x the Q20 sample
    // The samples are 0.5, 1.5 and -1.5 units of Q20, which round to 0, 2 and -2 and are then
    // multiplied by 8.
    for (const Case& c : {Case{step, 0}, Case{3 * step, 16}, Case{-3 * step, -16}}) {
        auto e = headphonesEngine(48000);
        run(*e, constantFrames(1, c.value, c.value));
        EXPECT_EQ(e->hpInPrev, c.internal) << c.value;
    }
}

// Out-of-range input clamps to the 32-bit range and NaN counts as 0, whatever the path.
TEST_P(ReverbProcessTest, OutOfRangeAndNaNInput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float left, right, sameAsLeft, sameAsRight; };
    // The twin gets in-range input that must act the same. A NaN in one channel silences the whole
    // frame, so the 1.0 beside it is lost too.
    const Case cases[] = {
        {nan, nan, 0.0f, 0.0f},
        {nan, 1.0f, 0.0f, 0.0f},
        {1e30f, 1e30f, 2048.0f, 2048.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f, -2048.0f, -2048.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.right);
        auto e = headphonesEngine(48000);
        auto twin = test::copyOf(*e);
        auto in = constantFrames(300, 0.25f, 0.5f);
        auto twinIn = in;
        // Covers two frames in a row at the start and one later. With the first sound 140 frames
        // after its input, frame 150 is heard from frame 290, still within the 300.
        for (int i : {0, 1, 150}) {
            in[2 * i] = c.left;
            in[2 * i + 1] = c.right;
            twinIn[2 * i] = c.sameAsLeft;
            twinIn[2 * i + 1] = c.sameAsRight;
        }
        EXPECT_TRUE(test::sameBits(run(*e, in), run(*twin, twinIn)));
        EXPECT_TRUE(test::sameState(*e, *twin));
    }
}

TEST_P(ReverbProcessTest, OneCallEqualsSingleFrameCalls) {
    test::Random random(1000);
    std::vector<float> in(2000);
    for (float& v : in) v = random.unit();
    auto whole = headphonesEngine(48000);
    auto single = test::copyOf(*whole);
    const auto a = run(*whole, in);
    const auto b = run(*single, in, 1);
    EXPECT_TRUE(test::sameBits(a, b));
    EXPECT_TRUE(test::sameState(*whole, *single));
    // The base goes down by one per frame and wraps as unsigned, so 1000 frames from 0 end at 2^32
    // - 1000.
    EXPECT_EQ(whole->base, static_cast<uint32_t>(-1000));
}

TEST_P(ReverbProcessTest, InPlaceAndZeroFrames) {
    test::Random random(7);
    std::vector<float> buffer(1200);
    for (float& v : buffer) v = random.unit();
    auto apart = headphonesEngine(96000);
    auto inPlace = test::copyOf(*apart);
    // Must come before the in-place call, which overwrites the input.
    const auto expected = run(*apart, buffer);
    GetParam().process(*inPlace, buffer.data(), buffer.data(), 600);
    EXPECT_TRUE(test::sameBits(buffer, expected));

    const auto before = test::copyOf(*inPlace);
    // A count of zero or less must leave both the engine and the buffer as they were.
    GetParam().process(*inPlace, buffer.data(), buffer.data(), 0);
    GetParam().process(*inPlace, buffer.data(), buffer.data(), -5);
    EXPECT_TRUE(test::sameState(*inPlace, *before));
    EXPECT_TRUE(test::sameBits(buffer, expected));
}

// Default calls reverbProcess, which is given no path, so its entry names Reference just for the
// skip check. The last argument turns the names into test name suffixes, so they must be unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Engine, ReverbProcessTest,
                         ::testing::Values(
                             Implementation{"Reference", ReverbPath::Reference, reverbProcessReference},
                             Implementation{"Default", ReverbPath::Reference, reverbProcess},
                             Implementation{"Scalar", ReverbPath::Scalar, processThrough<ReverbPath::Scalar>},
                             Implementation{"Sse2", ReverbPath::Sse2, processThrough<ReverbPath::Sse2>},
                             Implementation{"Sse41", ReverbPath::Sse41, processThrough<ReverbPath::Sse41>},
                             Implementation{"Avx2", ReverbPath::Avx2, processThrough<ReverbPath::Avx2>}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane

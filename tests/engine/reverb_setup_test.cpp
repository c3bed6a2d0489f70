// reverbInit and reverbLayout: accepted rates, the line layout, the cleared memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/layout_scaling.h"
#include "engine_test_support.h"

namespace corvane {
namespace {

using test::headphonesEngine;

// Checks what reverbInit and reverbLayout write into an engine: the accepted rates, the initial
// settings, the position of each line and tap, and the cleared ring. Tests that must prove a
// write, or the absence of one, first fill the memory with a non-zero pattern. The expected
// positions are exact integers, so a change in how lengths are scaled or rounded shows up here.
TEST(ReverbInit, AcceptsTheEndsOfTheRateRange) {
    for (int rate : {4000, 192000}) {
        auto e = std::make_unique<ReverbEngine>();
        EXPECT_EQ(reverbInit(*e, rate), 1);
        EXPECT_EQ(e->rate, rate);
    }
}

TEST(ReverbInit, RefusedRateChangesNothing) {
    for (int rate : {3999, 192001, 0, -48000}) {
        auto e = std::make_unique<ReverbEngine>();
        // With zeroed memory, a refused call that stored zeros would go unnoticed.
        std::memset(e.get(), 0x5A, sizeof(ReverbEngine));
        const auto before = test::copyOf(*e);
        EXPECT_EQ(reverbInit(*e, rate), 0) << rate;
        EXPECT_TRUE(test::sameState(*e, *before)) << rate;
    }
}

TEST(ReverbInit, WritesTheInitialSettings) {
    auto e = std::make_unique<ReverbEngine>();
    std::memset(e.get(), 0x5A, sizeof(ReverbEngine));
    ASSERT_EQ(reverbInit(*e, 48000), 1);
    EXPECT_EQ(e->preDelayFeedback, 0);
    EXPECT_EQ(e->inputGain, 0x200000);
    EXPECT_EQ(e->lineScale, 0x800000);
    EXPECT_EQ(e->tapScale, 0x800000);
    // The literal is above INT32_MAX and therefore unsigned; the cast gives the negative value
    // with the same bits.
    EXPECT_EQ(e->hpB1, static_cast<int32_t>(0x82021080));
    EXPECT_EQ(e->lpA1, static_cast<int32_t>(0xA0C00000));
    // The OR is 0 only if all three are 0.
    EXPECT_EQ(e->hpInPrev | e->hpOutPrev | e->lpOutPrev, 0);
    EXPECT_EQ(e->comb[3].fbFar, 0x31C00000);
    EXPECT_EQ(e->tapGainR[0], 0x200000);
    EXPECT_EQ(e->tapGainR[4], 0x4D8000);
    EXPECT_EQ(e->diffuser1.direct, static_cast<int32_t>(0xAC000000));
    EXPECT_EQ(e->outputR.loop, 0x5B000000);
    // In every all-pass section feed + loop is exactly 1.0 in Q31.
    for (const AllpassCoeffs* a : {&e->diffuser1, &e->diffuser2, &e->outputL, &e->outputR})
        EXPECT_EQ(int64_t{a->feed} + a->loop, int64_t{1} << 31);
}

// Expected layout for one rate. A line of length n takes n + 1 cells, its write and read positions
// included, so lastPosition is the sum of the nine lengths plus 8: at 4000 Hz, 395 + 8 = 403.
struct LayoutCase {
    int rate;
    std::array<int32_t, 9> lineLengths;
    int32_t preTap;
    std::array<int32_t, 4> tapsL, tapsR;  // counted from the line's write position
    int32_t lastPosition;
};

// Headphones settings: both scales 0.5.
const LayoutCase kLayouts[] = {
    {4000, {12, 26, 20, 95, 82, 69, 60, 14, 17}, 12, {76, 71, 49, 32}, {83, 62, 52, 29}, 403},
    {44100, {130, 288, 224, 1050, 900, 757, 665, 156, 190}, 128, {837, 787, 544, 355},
     {918, 686, 571, 318}, 4368},
    {48000, {141, 314, 244, 1143, 980, 824, 724, 170, 207}, 140, {911, 857, 592, 387},
     {1000, 747, 621, 347}, 4755},
    // At 96000 Hz scale 0.5 is the unscaled table itself.
    {96000, {282, 627, 488, 2285, 1960, 1647, 1447, 340, 414}, 279, {1821, 1714, 1184, 773},
     {1999, 1493, 1242, 693}, 9498},
};

TEST(ReverbLayout, LinesAndTapsAtHeadphonesScale) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.rate);
        auto e = headphonesEngine(c.rate);
        EXPECT_EQ(e->writePos[0], 0);
        for (int k = 0; k < kReverbLines; ++k) {
            EXPECT_EQ(e->readPos[k] - e->writePos[k], c.lineLengths[k]) << "line " << k;
            if (k > 0) {
                // Lines neither overlap nor leave a gap.
                EXPECT_EQ(e->writePos[k], e->readPos[k - 1] + 1) << "line " << k;
            }
        }
        EXPECT_EQ(e->preTapPos, c.preTap);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(e->tapPosL[j] - e->writePos[3 + j], c.tapsL[j]) << "comb " << j;
            EXPECT_EQ(e->tapPosR[j] - e->writePos[3 + j], c.tapsR[j]) << "comb " << j;
        }
        EXPECT_EQ(e->readPos[8], c.lastPosition);
    }
}

TEST(ReverbLayout, ScaleFactorAt44100) {
    const int64_t d = layout::rateFactor(0x400000, 44100);
    // 0x400000 * 44100 / 48000 is 3853516.8, and the fraction is dropped.
    EXPECT_EQ(d, 3853516);
    // 282 * 3853516 / 2^23 is about 129.54, which rounds to 130, the first line length in the
    // 44100 row.
    EXPECT_EQ(layout::scaledLength(282, d), 130);
}

TEST(ReverbLayout, LargestLayoutFitsTheRing) {
    auto e = std::make_unique<ReverbEngine>();
    ASSERT_EQ(reverbInit(*e, 192000), 1);
    // Lengths here are four times those of the 96000 row: 4 * 9490 + 8 = 37968. No call to
    // reverbLayout comes before this, so reverbInit must do the layout itself.
    EXPECT_EQ(e->readPos[8], 37968);
}

TEST(ReverbLayout, ClearsTheRingAndBase) {
    auto e = headphonesEngine(48000);
    // Dirties the ring and base first, since a fresh engine could already hold the zeros checked
    // below.
    std::fill(std::begin(e->ring), std::end(e->ring), -7);
    e->base = 12345;
    EXPECT_EQ(reverbLayout(*e), 1);
    EXPECT_TRUE(std::all_of(std::begin(e->ring), std::end(e->ring), [](int32_t v) { return v == 0; }));
    EXPECT_EQ(e->base, 0u);
}

TEST(ReverbEngineModule, CarriesItsIdentification) {
    EXPECT_STREQ(kReverbLibraryVersion, "RORAzid Library version 1.0");
    EXPECT_STREQ(kReverbEngineTag, "RORAZID ENGINE");
}

}  // namespace
}  // namespace corvane

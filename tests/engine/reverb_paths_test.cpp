// Every stage-blocked path against the per-frame reference: output and the whole record, bit
// for bit, over random rates, settings, run lengths and inputs.
//
// Seeded and replayable: a failure names its seed; CORVANE_ENGINE_SEED=<seed> runs that
// seed first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/blocked_layout.h"
#include "engine_test_support.h"

namespace corvane {
namespace {

using test::Random;

const ReverbPath kFastPaths[] = {ReverbPath::Scalar, ReverbPath::Sse2, ReverbPath::Sse41,
                                 ReverbPath::Avx2};

const char* nameOf(ReverbPath path) {
    switch (path) {
    case ReverbPath::Reference: return "Reference";
    case ReverbPath::Scalar: return "Scalar";
    case ReverbPath::Sse2: return "Sse2";
    case ReverbPath::Sse41: return "Sse41";
    case ReverbPath::Avx2: return "Avx2";
    }
    return "?";
}

int32_t anyInt32(Random& r) { return static_cast<int32_t>(static_cast<uint32_t>(r.next())); }

// An engine at a random rate. Mostly the headphones settings; sometimes the initial ones, short
// lines (fewer cells than a register holds frames), scales set apart (a layout only the
// reference can run), arbitrary coefficients, and a non-zero pre-delay feedback. The ring
// starts with arbitrary contents and base just before a wrap of the ring index.
std::unique_ptr<ReverbEngine> randomEngine(Random& r) {
    const int rate = r.range(kReverbMinRate, kReverbMaxRate);
    auto e = std::make_unique<ReverbEngine>();
    reverbInit(*e, rate);
    const int kind = r.range(0, 9);
    if (kind <= 4) {
        e->inputGain = 0x800000;
        e->lineScale = e->tapScale = 0x400000;
    } else if (kind == 5) {
        e->lineScale = e->tapScale = r.range(0x8000, 0x100000);
    } else if (kind == 6) {
        e->lineScale = r.range(0x100000, 0x800000);
        e->tapScale = r.range(0x100000, 0x800000);
    } else if (kind == 7) {
        int32_t* coefficients[] = {&e->hpB0, &e->hpB1, &e->hpA1, &e->lpB0, &e->lpB1, &e->lpA1,
                                   &e->inputGain, &e->preDelayFeedback};
        for (int32_t* c : coefficients) *c = anyInt32(r);
        for (CombCoeffs& c : e->comb) c = {anyInt32(r), anyInt32(r), anyInt32(r)};
        for (int j = 0; j < 5; ++j) e->tapGainL[j] = anyInt32(r), e->tapGainR[j] = anyInt32(r);
        for (AllpassCoeffs* a : {&e->diffuser1, &e->diffuser2, &e->outputL, &e->outputR})
            *a = {anyInt32(r), anyInt32(r), anyInt32(r), anyInt32(r)};
    } else if (kind == 8) {
        e->preDelayFeedback = anyInt32(r);
    }
    reverbLayout(*e);
    for (int32_t& cell : e->ring) cell = static_cast<int32_t>(r.next() >> 40) - (1 << 23);
    e->base = static_cast<uint32_t>(r.range(0, 20000)) +
              (static_cast<uint32_t>(r.next()) & ~kReverbRingMask);
    return e;
}

// A run of input frames of one random character.
void fillRun(Random& r, float* frames, int count) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const int kind = r.range(0, 6);
    for (int i = 0; i < 2 * count; ++i) {
        switch (kind) {
        case 0: frames[i] = 0.0f; break;                                  // silence
        case 1: frames[i] = (r.next() & 1) ? 1.0f : -1.0f; break;         // full scale
        case 2: frames[i] = r.unit(); break;
        case 3: frames[i] = r.unit() * 5000.0f; break;                    // beyond the clamp
        case 4: frames[i] = r.range(-8, 8) * 0x1p-21f; break;             // conversion ties
        case 5: {                                                         // specials among noise
            const float specials[] = {nan, inf, -inf, 1e30f, -1e30f, 2048.0f, -2048.0f, 0.0f};
            frames[i] = (r.next() % 4 == 0) ? specials[r.next() % 8] : r.unit();
            break;
        }
        default: frames[i] = r.unit() * 0x1p-20f; break;                  // tiny
        }
    }
}

struct Trial {
    std::unique_ptr<ReverbEngine> start;
    std::vector<int> calls;  // frames per call
    std::vector<float> input;
};

Trial randomTrial(Random& r, int totalFrames) {
    Trial t{randomEngine(r), {}, std::vector<float>(2 * static_cast<size_t>(totalFrames))};
    for (int done = 0; done < totalFrames;) {
        const int n = std::min(totalFrames - done,
                               (r.next() & 1) ? r.range(1, 64) : r.range(1, 10000));
        t.calls.push_back(n);
        done += n;
    }
    for (int done = 0; done < totalFrames;) {
        const int n = std::min(totalFrames - done, r.range(1, 3000));
        fillRun(r, t.input.data() + 2 * done, n);
        done += n;
    }
    return t;
}

std::vector<float> runTrial(const Trial& t, ReverbPath path, ReverbEngine& e) {
    std::vector<float> out(t.input.size());
    size_t at = 0;
    for (int n : t.calls) {
        reverbProcessWith(path, e, t.input.data() + 2 * at, out.data() + 2 * at, n);
        at += static_cast<size_t>(n);
    }
    return out;
}

uint64_t firstSeed() {
    if (const char* s = std::getenv("CORVANE_ENGINE_SEED")) return std::strtoull(s, nullptr, 0);
    return 20260101;
}

TEST(ReverbPaths, MatchReferenceBitForBit) {
    const uint64_t seed0 = firstSeed();
    for (uint64_t trial = 0; trial < 24; ++trial) {
        const uint64_t seed = seed0 + trial;
        SCOPED_TRACE(testing::Message() << "CORVANE_ENGINE_SEED=" << seed);
        Random r(seed);
        const Trial t = randomTrial(r, 30000);
        auto reference = test::copyOf(*t.start);
        const auto expected = runTrial(t, ReverbPath::Reference, *reference);
        for (ReverbPath path : kFastPaths) {
            if (!reverbPathAvailable(path)) continue;
            SCOPED_TRACE(nameOf(path));
            auto e = test::copyOf(*t.start);
            EXPECT_TRUE(test::sameBits(runTrial(t, path, *e), expected));
            EXPECT_TRUE(test::sameState(*e, *reference));
        }
        if (HasFailure()) return;
    }
}

// Lines laid out one after another from position 0 with the given lengths; each tap at the
// write end of its line or at its read end, alternating from line to line, `flip` swapping
// the two.
void layLines(ReverbEngine& e, const int (&lengths)[kReverbLines], bool flip) {
    int32_t start = 0;
    for (int k = 0; k < kReverbLines; ++k) {
        e.writePos[k] = start;
        e.readPos[k] = start + lengths[k];
        start = e.readPos[k] + 1;
    }
    auto endOf = [&e](int line, bool writeEnd) { return writeEnd ? e.writePos[line] : e.readPos[line]; };
    e.preTapPos = endOf(ReverbLine::PreDelay, flip);
    for (int j = 0; j < kReverbCombs; ++j) {
        const int line = ReverbLine::FirstComb + j;
        e.tapPosL[j] = endOf(line, ((j & 1) == 0) != flip);
        e.tapPosR[j] = endOf(line, ((j & 1) == 1) != flip);
    }
}

// The shortest line at, just below and just above the lengths where a path changes its block:
// two registers at 16 frames (AVX2) and 8 (SSE4.1), one register at 8 and 4, single frames
// below. Each path against the reference, output and whole record, over calls of lengths
// around those block sizes, while the ring index wraps; with the initial coefficients, whose
// equal products the paths make once, and with pre-delay feedback, which they must multiply.
TEST(ReverbPaths, MatchReferenceAroundBlockSizes) {
    const int shortestLengths[] = {3, 4, 5, 7, 8, 9, 15, 16, 17};
    const int shortLines[] = {ReverbLine::PreDelay, ReverbLine::Diffuser1, ReverbLine::FirstComb,
                              ReverbLine::FirstComb + 3, ReverbLine::OutputR};
    // The calls after the 1000 (past the wrap) lie either side of the call lengths where a
    // path turns from one register per block to two (kTwoRegisterCallFrames: 64 natively, 128
    // and 256 in 32-bit code).
    const int calls[] = {1,  7,  8,  9,   15,  16,  17,   31, 33,  47,  64,  65,  79,
                         80, 81, 500, 1000, 63, 127, 128, 129, 255, 256, 257};
    int totalFrames = 0;
    for (int n : calls) totalFrames += n;
    Random r(7);
    std::vector<float> input(2 * static_cast<size_t>(totalFrames));
    for (float& v : input) v = r.unit();

    for (int shortest : shortestLengths) {
        for (int shortLine : shortLines) {
            for (int variant = 0; variant < 4; ++variant) {
                const bool flip = variant & 1;
                const int32_t feedback = (variant & 2) ? 0x30000000 : 0;
                SCOPED_TRACE(testing::Message() << "shortest " << shortest << " in line " << shortLine
                                                << (flip ? ", taps flipped" : "") << ", feedback " << feedback);
                auto start = test::headphonesEngine(44100);
                start->preDelayFeedback = feedback;
                int lengths[kReverbLines];
                for (int k = 0; k < kReverbLines; ++k)
                    lengths[k] = k == shortLine ? shortest : shortest + 1 + k % 3;
                layLines(*start, lengths, flip);
                ASSERT_EQ(blocked::minLineLength(*start), shortest);
                for (int32_t& cell : start->ring) cell = static_cast<int32_t>(r.next() >> 40) - (1 << 23);
                start->base = 1200;  // the positions' ring indices pass 0 during the run

                Trial t{test::copyOf(*start), {std::begin(calls), std::end(calls)}, input};
                auto reference = test::copyOf(*start);
                const auto expected = runTrial(t, ReverbPath::Reference, *reference);
                for (ReverbPath path : kFastPaths) {
                    if (!reverbPathAvailable(path)) continue;
                    SCOPED_TRACE(nameOf(path));
                    auto e = test::copyOf(*start);
                    EXPECT_TRUE(test::sameBits(runTrial(t, path, *e), expected));
                    EXPECT_TRUE(test::sameState(*e, *reference));
                }
                if (HasFailure()) return;
            }
        }
    }
}

TEST(ReverbPaths, BestPathIsAvailable) {
    EXPECT_TRUE(reverbPathAvailable(reverbBestPath()));
    EXPECT_NE(reverbBestPath(), ReverbPath::Reference);
    EXPECT_TRUE(reverbPathAvailable(ReverbPath::Scalar));
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_TRUE(reverbPathAvailable(ReverbPath::Sse2));  // every processor either build meets
#endif
}

// The work of a call made once (reverbPrepare) and reused over many calls gives what
// reverbProcess gives working it out every call: for layouts the fast paths run and one only
// the reference runs, for coefficients whose products the fast paths share and ones they do
// not, and from a copy of the prepared record that moved its bytes off their boundary.
TEST(ReverbPaths, PreparedCallsEqualReverbProcess) {
    struct Case { int rate; int32_t lineScale, tapScale; bool sharedProducts; };
    const Case cases[] = {
        {4000, 0x400000, 0x400000, true},     // shortest lines: one register per block
        {44100, 0x400000, 0x400000, true},    // the headphones effect's settings
        {44100, 0x400000, 0x400000, false},   // pre-delay feedback, combs damped apart
        {192000, 0x800000, 0x800000, true},   // the largest layout
        {48000, 0x400000, 0x800000, true},    // scales apart: only the reference runs it
    };
    const int calls[] = {64, 1, 7, 64, 128, 33, 1024, 3, 64};
    Random r(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, scales " << c.lineScale << "/"
                                        << c.tapScale << (c.sharedProducts ? "" : ", unshared"));
        auto start = std::make_unique<ReverbEngine>();
        reverbInit(*start, c.rate);
        start->lineScale = c.lineScale;
        start->tapScale = c.tapScale;
        if (!c.sharedProducts) {
            start->preDelayFeedback = 0x18000000;
            start->comb[2].fbFar = 0x28000000;
            start->tapGainR[0] = 0x180000;
        }
        reverbLayout(*start);
        auto prepared = std::make_unique<ReverbPrepared>();
        reverbPrepare(*start, *prepared);
        EXPECT_EQ(prepared->shortestLine, blocked::minLineLength(*start));
        // A copy a few words on, where its set-up no longer lies on a 32-byte boundary.
        auto storage = std::make_unique<unsigned char[]>(sizeof(ReverbPrepared) + 64);
        unsigned char* at = storage.get();
        const size_t setUpAt = offsetof(ReverbPrepared, kernel) +
                               static_cast<size_t>(std::max(prepared->kernelAt, 0));
        while ((reinterpret_cast<uintptr_t>(at) + setUpAt) % 32 == 0) at += alignof(ReverbPrepared);
        std::memcpy(at, prepared.get(), sizeof(ReverbPrepared));
        const ReverbPrepared& shifted = *std::launder(reinterpret_cast<ReverbPrepared*>(at));

        auto plain = test::copyOf(*start);
        auto fromPrepared = test::copyOf(*start);
        auto fromShifted = test::copyOf(*start);
        for (int n : calls) {
            std::vector<float> in(2 * static_cast<size_t>(n));
            for (float& v : in) v = r.unit();
            std::vector<float> expected(in.size()), got(in.size()), gotShifted(in.size());
            reverbProcess(*plain, in.data(), expected.data(), n);
            reverbProcessPrepared(*fromPrepared, *prepared, in.data(), got.data(), n);
            reverbProcessPrepared(*fromShifted, shifted, in.data(), gotShifted.data(), n);
            ASSERT_TRUE(test::sameBits(got, expected)) << "call of " << n;
            ASSERT_TRUE(test::sameBits(gotShifted, expected)) << "call of " << n << ", shifted";
        }
        EXPECT_TRUE(test::sameState(*fromPrepared, *plain));
        EXPECT_TRUE(test::sameState(*fromShifted, *plain));
    }
}

TEST(BlockedLayout, ShortestLineOrRefusal) {
    struct Case { int rate; int32_t lineScale, tapScale; int expected; };
    const Case cases[] = {
        {4000, 0x400000, 0x400000, 12},      // headphones settings, lowest rate
        {48000, 0x800000, 0x800000, 282},    // initial settings
        {192000, 0x800000, 0x800000, 1128},  // the largest layout still fits
        {48000, 0x400000, 0x800000, 0},      // taps beyond the ends of their lines
        {4000, 0x8000, 0x8000, 0},           // lines of no length
    };
    for (const Case& c : cases) {
        auto e = std::make_unique<ReverbEngine>();
        reverbInit(*e, c.rate);
        e->lineScale = c.lineScale;
        e->tapScale = c.tapScale;
        reverbLayout(*e);
        EXPECT_EQ(blocked::minLineLength(*e), c.expected) << c.rate << " " << c.lineScale;
    }
}

}  // namespace
}  // namespace corvane

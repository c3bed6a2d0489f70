// The engine's rounding multiply and its input conversion.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/fixed_point.h"

namespace corvane::fixed {
namespace {

// Checks the engine's fixed-point arithmetic against tables of inputs and exact integer results:
// the rounding multiplies, the conversion of a stereo float pair to one mono sample, and the
// nearest-even rounding. Each test walks its own table. Only the last touches state outside
// itself, the processor's rounding mode, which it puts back.
TEST(MulShift, RoundsHalvesUpAndWraps) {
    struct Case { int32_t a, b; int n; int32_t expected; };
    const Case cases[] = {
        {1, 1 << 30, 31, 1},                    // +0.5 rounds up
        {-1, 1 << 30, 31, 0},                   // -0.5 rounds up too
        {-3, 1 << 30, 31, -1},                  // -1.5 -> -1
        {INT32_MIN, INT32_MIN, 31, INT32_MIN},  // 2^31 keeps its low 32 bits
        {8388608, 0x7DFDEF80, 31, 8257008},  // the impulse through hpB0
        {INT32_MAX, 1 << 26, 23, -8},           // 2^34 - 8 wraps
        {3, 1 << 29, 30, 2},                    // 1.5 -> 2
    };
    for (const Case& c : cases) {
        // An n other than 31 or 30 runs m23, so a row with a new shift needs a branch here.
        const int32_t got = c.n == 31 ? m31(c.a, c.b) : c.n == 30 ? m30(c.a, c.b) : m23(c.a, c.b);
        EXPECT_EQ(got, c.expected) << c.a << " * " << c.b << " >> " << c.n;
    }
}

TEST(MonoInputSample, TiesToEvenClampAndNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float step = std::ldexp(1.0f, -21);  // half a unit of the Q20 sample
    struct Case { float left, right; int32_t expected; };
    // The pair is averaged and scaled by 2^20: 0.7 and 0.2 give 0.45 * 1048576 = 471859.2, hence
    // 471859. 2048 would give 2^31, one more than INT32_MAX, and clamps. The infinities of
    // opposite sign add up to NaN, which counts as 0.
    const Case cases[] = {
        {step, step, 0},
        {3 * step, 3 * step, 2},
        {5 * step, 5 * step, 2},
        {-step, -step, 0},
        {-3 * step, -3 * step, -2},
        {1.0f, -1.0f, 0},
        {1.0f, 1.0f, 1 << 20},
        {0.7f, 0.2f, 471859},
        {2047.0f, 2047.0f, 2047 << 20},
        {2048.0f, 2048.0f, INT32_MAX},
        {-2048.0f, -2048.0f, INT32_MIN},
        {1e30f, 1e30f, INT32_MAX},
        {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), INT32_MAX},
        {-inf, 0.0f, INT32_MIN},
        {nan, 0.0f, 0},
        {0.25f, nan, 0},
        {inf, -inf, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monoInputSample(c.left, c.right), c.expected) << c.left << " + " << c.right;
}

// A host may leave the processor in another rounding mode; the conversion must not follow it.
TEST(NearestTiesToEven, IgnoresTheRoundingMode) {
    const float values[] = {0.5f, 1.5f, 2.5f, -0.5f, -1.5f, -2.5f, 0.75f, -0.75f, 1.25f, 12345.5f};
    const int32_t expected[] = {0, 2, 2, 0, -2, -2, 1, -1, 1, 12346};
    const int saved = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (size_t i = 0; i < std::size(values); ++i) {
            // The volatile read keeps the compiler from converting the constant at build time,
            // where the mode set above would have no effect.
            volatile float v = values[i];
            EXPECT_EQ(nearestTiesToEven(v), expected[i]) << "mode " << mode << " value " << values[i];
        }
    }
    // The mode outlives the test, so later tests on this thread would otherwise run with whichever
    // was set last.
    std::fesetround(saved);
}

}  // namespace
}  // namespace corvane::fixed

// The 16-bit sample conversion of the jetAudio plug-in: exact scaling in, clamping and
// ties-to-even rounding out, whatever rounding mode the host left the processor in.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "host/pcm16_conversion.h"
#include "tests/support/lcg.h"

namespace corvane {
namespace {

TEST(Pcm16Conversion, InputScalesByTwoToTheMinusFifteen) {
    EXPECT_EQ(pcm16ToFloat(-32768), -1.0f);
    EXPECT_EQ(pcm16ToFloat(32767), 0.999969482421875f);
    EXPECT_EQ(pcm16ToFloat(0), 0.0f);
    EXPECT_EQ(pcm16ToFloat(1), 0.000030517578125f);
}

struct OutputCase {
    float value;
    int16_t sample;
};

TEST(Pcm16Conversion, OutputClampsScalesBy32760AndRoundsTiesToEven) {
    const float inf = std::numeric_limits<float>::infinity();
    const OutputCase cases[] = {
        {1.0f, 32760},   {1.5f, 32760},    {inf, 32760},     {-1.0f, -32760},
        {-3.0f, -32760}, {-inf, -32760},   {0.5f, 16380},    {-0.5f, -16380},
        {0.0f, 0},       {-0.0f, 0},       {std::nanf(""), 0},
        // v × 32760 lands exactly halfway between two integers in single precision:
        {0.0625f, 2048},      // 2047.5
        {-0.0625f, -2048},    // -2047.5
        {0.1875f, 6142},      // 6142.5
        {-0.1875f, -6142},    // -6142.5
        {8193.0f / 65536.0f, 4096},  // 4095.5
        // Just off the halfway point.
        {std::nextafter(0.0625f, 1.0f), 2048}, {std::nextafter(0.0625f, 0.0f), 2047},
    };
    for (const OutputCase& c : cases) {
        EXPECT_EQ(floatToPcm16(c.value), c.sample) << c.value;
    }
}

struct RoundCase {
    float x;
    int32_t rounded;
};

TEST(Pcm16Conversion, RoundingIgnoresTheProcessorsRoundingMode) {
    const RoundCase cases[] = {
        {0.5f, 0},   {1.5f, 2},    {2.5f, 2},    {-0.5f, 0},    {-1.5f, -2},
        {-2.5f, -2}, {0.49999997f, 0}, {0.50000006f, 1}, {-0.50000006f, -1},
        {32759.5f, 32760}, {-32759.5f, -32760}, {32758.5f, 32758}, {7.25f, 7}, {-7.75f, -8},
    };
    const int previous = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (const RoundCase& c : cases) {
            EXPECT_EQ(rounding::nearestTiesToEven(c.x), c.rounded) << c.x << " in mode " << mode;
        }
    }
    std::fesetround(previous);
}

TEST(Pcm16Conversion, BufferLoopsWorkOnUnalignedSamples) {
    // Every 16-bit value, stored at an odd address.
    const size_t count = 65536;
    std::vector<unsigned char> storage(2 * count + 1);
    unsigned char* pcm = storage.data() + 1;
    for (size_t i = 0; i < count; ++i) {
        const int16_t s = static_cast<int16_t>(static_cast<uint16_t>(i));
        std::memcpy(pcm + 2 * i, &s, 2);
    }
    std::vector<float> floats(count);
    convertPcm16ToFloat(pcm, floats.data(), count);
    for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(floats[i], pcm16ToFloat(static_cast<int16_t>(static_cast<uint16_t>(i))));
    }
    convertFloatToPcm16(floats.data(), pcm, count);
    for (size_t i = 0; i < count; ++i) {
        int16_t s;
        std::memcpy(&s, pcm + 2 * i, 2);
        ASSERT_EQ(s, floatToPcm16(floats[i]));
    }
    EXPECT_EQ(storage[0], 0);  // the byte before the buffer is untouched
}

// The buffer loops run several samples at a time; whatever the position of a value in the
// buffer, the buffer's length (the tail after the last full group) and the rounding mode,
// each sample must come out as the per-sample conversion gives it.
TEST(Pcm16Conversion, BufferLoopsEqualPerSampleConversionAtEveryLengthAndMode) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0625f, -0.0625f, 0.1875f, -0.1875f, 8193.0f / 65536.0f,
                                 std::nanf(""), -std::nanf(""), inf, -inf, 1.0f, -1.0f, 1.5f,
                                 -3.0f, 0.0f, -0.0f, 1e-30f, -1e-30f, 32759.5f / 32760.0f,
                                 std::nextafter(0.0625f, 1.0f), std::nextafter(0.0625f, 0.0f)};
    test::Lcg random(12345);
    while (values.size() < 200) {
        const uint32_t x = random.next();
        // Exact halves of 1/32760 steps as well as arbitrary values in and beyond range.
        const float v = (x & 1) != 0 ? static_cast<float>(static_cast<int32_t>(x >> 16) - 32768) /
                                           32768.0f * 1.2f
                                     : (static_cast<float>(static_cast<int32_t>(x >> 17)) + 0.5f) /
                                           32760.0f;
        values.push_back(v);
    }
    const int previous = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (size_t length = 0; length <= 19; ++length) {
            for (size_t start = 0; start + length <= values.size(); start += 7) {
                std::vector<unsigned char> pcm(2 * length + 3, 0xA5);
                convertFloatToPcm16(values.data() + start, pcm.data() + 1, length);
                std::vector<float> back(length + 1, -7.0f);
                convertPcm16ToFloat(pcm.data() + 1, back.data(), length);
                for (size_t i = 0; i < length; ++i) {
                    int16_t s;
                    std::memcpy(&s, pcm.data() + 1 + 2 * i, 2);
                    ASSERT_EQ(s, floatToPcm16(values[start + i]))
                        << values[start + i] << " at " << i << " of " << length << ", mode " << mode;
                    ASSERT_EQ(back[i], pcm16ToFloat(s));
                }
                ASSERT_EQ(pcm[0], 0xA5);                // nothing before the buffer
                ASSERT_EQ(pcm[2 * length + 1], 0xA5);   // nor after it
                ASSERT_EQ(back[length], -7.0f);
            }
        }
    }
    std::fesetround(previous);
}

}  // namespace
}  // namespace corvane

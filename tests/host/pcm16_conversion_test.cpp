// The 16-bit sample conversion of the jetAudio plug-in: exact scaling in, clamping and
// ties-to-even rounding out, whatever rounding mode the host left the processor in.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <algorithm>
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


// The conversion as a plain loop, one sample at a time, written out here as the reference the
// buffer loops must reproduce bit for bit: 16-bit to float by 2^-15; float to 16-bit clamped
// to +-1, times 32760 in single precision, rounded to nearest with ties to even, low 16 bits.
void plainPcm16ToFloat(const unsigned char* pcm, float* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int16_t s;
        std::memcpy(&s, pcm + 2 * i, 2);
        out[i] = static_cast<float>(s) * 0.000030517578125f;
    }
}

void plainFloatToPcm16(const float* in, unsigned char* pcm, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        float v = in[i];
        if (v > 1.0f) v = 1.0f;
        else if (v < -1.0f) v = -1.0f;
        const float scaled = v * 32760.0f;
        const auto s = static_cast<int16_t>(
            static_cast<uint16_t>(static_cast<uint32_t>(rounding::nearestTiesToEven(scaled))));
        std::memcpy(pcm + 2 * i, &s, 2);
    }
}

uint32_t bitsOf(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The values where a vector path would most likely part from the plain loop: the clamp's ends
// and beyond, infinities, NaNs of both signs and payloads, zeros, denormals, exact ties of the
// rounding (k + 0.5 steps of 1/32760) and their float neighbours, full scale and one step off.
std::vector<float> edgeValues() {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> v = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -1.5f, 3e38f, -3e38f, inf, -inf,
                            std::nanf(""), -std::nanf(""), std::nanf("0x12345"),
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(), 1e-30f, -1e-30f,
                            std::nextafter(1.0f, 2.0f), std::nextafter(1.0f, 0.0f),
                            std::nextafter(-1.0f, -2.0f), std::nextafter(-1.0f, 0.0f),
                            32767.0f / 32768.0f, -32768.0f / 32768.0f};
    for (int k : {0, 1, 2, 3, 1023, 2047, 4095, 16379, 32758, 32759, -1, -2, -2048, -32760}) {
        const float tie = (static_cast<float>(k) + 0.5f) / 32760.0f;
        v.push_back(tie);
        v.push_back(std::nextafter(tie, 2.0f));
        v.push_back(std::nextafter(tie, -2.0f));
    }
    return v;
}

// Fills `count` floats: the edge values in turn, then random values in and beyond range.
std::vector<float> mixedValues(size_t count, uint32_t seed) {
    std::vector<float> values = edgeValues();
    test::Lcg random(seed);
    while (values.size() < count) {
        const uint32_t x = random.next();
        float v;
        switch (x % 4) {
            case 0: v = (static_cast<float>(x >> 8) / 8388608.0f - 1.0f) * 1.25f; break;
            case 1: v = (static_cast<float>(static_cast<int32_t>(x >> 17)) + 0.5f) / 32760.0f; break;
            case 2: v = -(static_cast<float>(static_cast<int32_t>(x >> 17)) + 0.5f) / 32760.0f; break;
            default: {  // any bit pattern: NaNs, infinities, huge and tiny values
                const uint32_t bits = random.next();
                std::memcpy(&v, &bits, sizeof v);
            }
        }
        values.push_back(v);
    }
    values.resize(count);
    return values;
}

// Both directions against the plain loop, at every length from 1 to 67 (every tail after the
// vector groups, several groups), with the 16-bit buffer at each byte offset 0 to 3 and the
// float buffer at each float offset 0 to 3 from a 16-byte boundary, in every rounding mode;
// nothing outside the buffer is written.
TEST(Pcm16Conversion, BufferLoopsEqualThePlainLoopAtEveryLengthOffsetAndMode) {
    const std::vector<float> values = mixedValues(4096, 0xC0FFEEu);
    const int previous = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD}) {
        ASSERT_EQ(std::fesetround(mode), 0);
#if defined(__SSE2__)
        // The mode reaches the SSE unit, so both of the vector loop's roundings are checked.
        ASSERT_EQ(pcm16_sse2::roundsToNearest(), mode == FE_TONEAREST) << mode;
#endif
        for (size_t length = 1; length <= 67; ++length) {
            for (size_t pcmOffset = 0; pcmOffset < 4; ++pcmOffset) {
                for (size_t floatOffset = 0; floatOffset < 4; ++floatOffset) {
                    const size_t start = (length * 31 + pcmOffset * 7 + floatOffset) % (values.size() - length);
                    alignas(16) float source[67 + 8];
                    std::memcpy(source + floatOffset, values.data() + start, length * sizeof(float));
                    const float* in = source + floatOffset;

                    alignas(16) unsigned char got[2 * 67 + 8];
                    alignas(16) unsigned char want[2 * 67 + 8];
                    std::memset(got, 0xA5, sizeof got);
                    std::memset(want, 0xA5, sizeof want);
                    convertFloatToPcm16(in, got + pcmOffset, length);
                    plainFloatToPcm16(in, want + pcmOffset, length);
                    ASSERT_EQ(std::memcmp(got, want, sizeof got), 0)
                        << "float to 16-bit, length " << length << ", offsets " << pcmOffset
                        << "/" << floatOffset << ", mode " << mode;

                    alignas(16) float back[67 + 8];
                    alignas(16) float backWant[67 + 8];
                    std::fill(std::begin(back), std::end(back), -7.0f);
                    std::fill(std::begin(backWant), std::end(backWant), -7.0f);
                    convertPcm16ToFloat(want + pcmOffset, back + floatOffset, length);
                    plainPcm16ToFloat(want + pcmOffset, backWant + floatOffset, length);
                    for (size_t i = 0; i < 67 + 8; ++i) {
                        ASSERT_EQ(bitsOf(back[i]), bitsOf(backWant[i]))
                            << "16-bit to float, sample " << i << " of length " << length
                            << ", offsets " << pcmOffset << "/" << floatOffset << ", mode " << mode;
                    }
                }
            }
        }
    }
    std::fesetround(previous);
}

// Long blocks, as a player sends them: a million random floats and every 16-bit value in a
// shuffled order, each converted whole and compared with the plain loop.
TEST(Pcm16Conversion, LongRandomBlocksEqualThePlainLoop) {
    const std::vector<float> values = mixedValues(1 << 20, 0x1234567u);
    std::vector<unsigned char> got(2 * values.size() + 1), want(2 * values.size() + 1);
    convertFloatToPcm16(values.data(), got.data() + 1, values.size());
    plainFloatToPcm16(values.data(), want.data() + 1, values.size());
    ASSERT_EQ(got, want);

    std::vector<unsigned char> pcm(2 * 65536 + 3);
    test::Lcg random(99);
    std::vector<uint16_t> order(65536);
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint16_t>(i);
    for (size_t i = order.size() - 1; i > 0; --i) std::swap(order[i], order[random.next() % (i + 1)]);
    std::memcpy(pcm.data() + 3, order.data(), 2 * order.size());
    std::vector<float> back(65536), backWant(65536);
    convertPcm16ToFloat(pcm.data() + 3, back.data(), back.size());
    plainPcm16ToFloat(pcm.data() + 3, backWant.data(), backWant.size());
    for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(bitsOf(back[i]), bitsOf(backWant[i])) << i;
}

}  // namespace
}  // namespace corvane

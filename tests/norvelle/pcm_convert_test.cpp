// Sample conversion: exact round trips at every width, the value table, refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "mux_error.h"
#include "pcm_convert.h"

namespace {

using norvelle::float_to_pcm;
using norvelle::pcm_to_float;

// Writes each value's low bytes least significant first, casting through uint64_t so that negative
// values give their two's-complement bytes. For example, -1 at 2 bytes gives FF FF, and 0x123456
// at 3 bytes gives 56 34 12.
std::vector<uint8_t> encode_ints(const std::vector<int64_t>& values, int bytes) {
    std::vector<uint8_t> out;
    for (int64_t v : values)
        for (int k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * k)));
    return out;
}

// Decodes the PCM into Sample and encodes it back into a buffer prefilled with 0xEE, then requires
// the original bytes. A byte the encoder skips, or a value changed by the trip through floating
// point, makes the comparison fail.
template <typename Sample>
void expect_round_trip(const std::vector<int64_t>& values, uint16_t bits) {
    const auto pcm = encode_ints(values, bits / 8);
    std::vector<Sample> samples(values.size());
    pcm_to_float(pcm.data(), samples.data(), values.size(), bits);
    std::vector<uint8_t> back(pcm.size(), 0xEE);
    float_to_pcm(samples.data(), back.data(), values.size(), bits);
    ASSERT_EQ(back, pcm) << bits << " bits";
}

// Every value of a signed width, from -2^(bits-1) up to 2^(bits-1)-1. At 24 bits that is 16777216
// values.
std::vector<int64_t> every_value(int bits) {
    std::vector<int64_t> v;
    const int64_t half = int64_t{1} << (bits - 1);
    for (int64_t x = -half; x < half; ++x) v.push_back(x);
    return v;
}

TEST(PcmConvert, Every16BitValueSurvivesFloat) { expect_round_trip<float>(every_value(16), 16); }

TEST(PcmConvert, Every24BitValueSurvivesFloat) { expect_round_trip<float>(every_value(24), 24); }

// 32-bit samples go through double, because float's 24-bit significand cannot hold every 32-bit
// value. Fixed edge values plus 200000 seeded random ones cover that range, and 16 bits is also
// checked through double.
TEST(PcmConvert, ThirtyTwoBitValuesSurviveDouble) {
    std::vector<int64_t> v = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX, 0x12345678, -0x12345679};
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) v.push_back(static_cast<int32_t>(random()));
    expect_round_trip<double>(v, 32);
    expect_round_trip<double>(every_value(16), 16);
}

// Decoding divides by 2^(bits-1). At 16 bits, -32768 gives exactly -1.0 and 32767 gives
// 32767/32768, so negative full scale reaches -1 while positive stays one step short. Float
// results are checked only below 32 bits, where every value is exact.
TEST(PcmConvert, DecodesByThePowerOfTwo) {
    struct Case {
        int64_t value;
        uint16_t bits;
        double expected;
    };
    const Case cases[] = {
        {-32768, 16, -1.0},    {32767, 16, 0.999969482421875},
        {1, 16, 1.0 / 32768},  {0x7FFFFF, 24, 8388607.0 / 8388608},
        {-0x800000, 24, -1.0}, {-1, 24, -1.0 / 8388608},
        {INT32_MIN, 32, -1.0}, {INT32_MAX, 32, 2147483647.0 / 2147483648.0},
    };
    for (const auto& c : cases) {
        auto pcm = encode_ints({c.value}, c.bits / 8);
        double d = 0;
        pcm_to_float(pcm.data(), &d, 1, c.bits);
        EXPECT_EQ(d, c.expected) << c.value << " at " << c.bits;
        if (c.bits < 32) {
            float f = 0;
            pcm_to_float(pcm.data(), &f, 1, c.bits);
            EXPECT_EQ(f, static_cast<float>(c.expected)) << c.value << " at " << c.bits;
        }
    }
}

// Encoding multiplies by 2^(bits-1) and truncates toward zero. At 16 bits, 0.5 gives 16384 and
// ±1/65536, half a step, gives 0. Out-of-range input clamps: 1.0 and 1.5 give 32767, -7.0 gives
// -32768, and NaN gives 0.
TEST(PcmConvert, EncodesWithThePowerOfTwoTruncatingAndClamping) {
    struct Case {
        double x;
        uint16_t bits;
        int64_t expected;
    };
    const Case cases[] = {
        {1.0, 16, 32767},      {1.5, 16, 32767},      {-1.0, 16, -32768},
        {-7.0, 16, -32768},    {0.5, 16, 16384},      {-0.5, 16, -16384},
        {1.0 / 65536, 16, 0},  {-1.0 / 65536, 16, 0}, {1.0, 24, 8388607},
        {-1.0, 24, -8388608},  {0.25, 24, 2097152},   {1.0, 32, 2147483647},
        {-1.0, 32, INT32_MIN}, {2.0, 32, 2147483647}, {std::numeric_limits<double>::quiet_NaN(), 24, 0},
    };
    for (const auto& c : cases) {
        // The bytes beyond the sample width must still hold 0xEE, which shows the encoder writes
        // only bits/8 bytes.
        std::vector<uint8_t> out(4, 0xEE);
        float_to_pcm(&c.x, out.data(), 1, c.bits);
        EXPECT_EQ(out,
                  [&] {
                      auto b = encode_ints({c.expected}, c.bits / 8);
                      b.resize(4, 0xEE);
                      return b;
                  }())
            << c.x << " at " << c.bits;
    }
}

// 0x7FFFFFC1 / 2^31 is 1 - 63·2^-31. That lies nearer 1.0f than the float below it, 1 - 128·2^-31,
// so decoding into float gives exactly 1.0.
TEST(PcmConvert, ThirtyTwoBitInFloatRoundsToTheNearestFloat) {
    auto pcm = encode_ints({0x7FFFFFC1}, 4);
    float f = 0;
    pcm_to_float(pcm.data(), &f, 1, 32);
    EXPECT_EQ(f, 1.0f);
}

// Widths 0, 8, 20 and 64 are refused with a MuxError naming the width. Both buffers keep their
// fill afterwards, so the width is checked before any sample is read or written.
TEST(PcmConvert, RefusesOtherWidthsBeforeTouchingAnything) {
    for (uint16_t bits : std::initializer_list<uint16_t>{0, 8, 20, 64}) {
        std::vector<uint8_t> pcm(16, 0x55);
        std::vector<float> samples(2, 3.0f);
        try {
            pcm_to_float(pcm.data(), samples.data(), 2, bits);
            ADD_FAILURE() << bits << ": no error";
        } catch (const norvelle::MuxError& e) {
            EXPECT_EQ(std::string(e.what()), "unsupported number of bits: " + std::to_string(bits));
        }
        EXPECT_THROW(float_to_pcm(samples.data(), pcm.data(), 2, bits), norvelle::MuxError);
        EXPECT_EQ(samples, std::vector<float>(2, 3.0f));
        EXPECT_EQ(pcm, std::vector<uint8_t>(16, 0x55));
    }
}

// A count of zero reads and writes nothing. A count of one reads only two bytes: 00 80 is -32768,
// giving -1.0, while f[1] keeps 9.
TEST(PcmConvert, RunsOfZeroAndOneSample) {
    std::vector<uint8_t> pcm = {0x00, 0x80, 0x11, 0x22};
    float f[2] = {9.0f, 9.0f};
    pcm_to_float(pcm.data(), f, 0, 16);
    EXPECT_EQ(f[0], 9.0f);
    pcm_to_float(pcm.data(), f, 1, 16);
    EXPECT_EQ(f[0], -1.0f);
    EXPECT_EQ(f[1], 9.0f);
    float_to_pcm(f, pcm.data(), 0, 16);
    EXPECT_EQ(pcm, (std::vector<uint8_t>{0x00, 0x80, 0x11, 0x22}));
}

}  // namespace

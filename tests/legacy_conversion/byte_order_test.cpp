/*
 * Checks the big-endian field helpers, the sample widths the converters accept, and the 10-byte
 * extended-float sample rate of AIFF COMM chunks. RateToExtended encodes a whole rate and
 * ExtendedToRate decodes one, rounding to the nearest whole number and giving 0 from 2^32 up.
 * Known rates are checked both ways, then round trips sweep the 32-bit range.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "byte_order.h"

using namespace legacy_conversion;

namespace {

using Ext = std::array<uint8_t, 10>;

// Encodes a rate into a zeroed 10-byte buffer.
Ext encode(uint32_t rate) {
    Ext e{};
    RateToExtended(e.data(), rate);
    return e;
}

}  // namespace

TEST(ByteOrder, BigEndianFieldsInMemory) {
    const uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ReadUInt32BE(bytes), 0x12345678u);
    uint8_t out[4] = {};
    WriteUInt32BE(0xA1B2C3D4u, out);
    EXPECT_EQ(out[0], 0xA1);
    EXPECT_EQ(out[3], 0xD4);
}

// The converters move samples of 1, 2, 3, 4 and 8 bytes and refuse the other widths.
TEST(ByteOrder, SampleWidths) {
    for (unsigned width : {1u, 2u, 3u, 4u, 8u}) EXPECT_TRUE(is_supported_sample_width(width)) << width;
    for (unsigned width : {0u, 5u, 6u, 7u, 9u}) EXPECT_FALSE(is_supported_sample_width(width)) << width;
    // bytes_per_sample rounds bits up to whole bytes, even for widths the converters refuse: 40
    // bits gives 5.
    EXPECT_EQ(bytes_per_sample(12), 2u);
    EXPECT_EQ(bytes_per_sample(24), 3u);
    EXPECT_EQ(bytes_per_sample(40), 5u);
}

TEST(ExtendedRate, KnownRatesBothWays) {
    struct Case {
        uint32_t rate;
        Ext bytes;
    };
    const std::vector<Case> cases = {
        {8000, {0x40, 0x0B, 0xFA, 0x00, 0x00, 0x00}},  {11025, {0x40, 0x0C, 0xAC, 0x44, 0x00, 0x00}},
        {22050, {0x40, 0x0D, 0xAC, 0x44, 0x00, 0x00}}, {32000, {0x40, 0x0D, 0xFA, 0x00, 0x00, 0x00}},
        {44100, {0x40, 0x0E, 0xAC, 0x44, 0x00, 0x00}}, {48000, {0x40, 0x0E, 0xBB, 0x80, 0x00, 0x00}},
        {88200, {0x40, 0x0F, 0xAC, 0x44, 0x00, 0x00}}, {96000, {0x40, 0x0F, 0xBB, 0x80, 0x00, 0x00}},
        {0, {0x40, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.rate), c.bytes) << c.rate;
        EXPECT_EQ(ExtendedToRate(c.bytes.data()), c.rate) << c.rate;
    }
}

TEST(ExtendedRate, DecodingRoundsAndIgnoresTheRest) {
    struct Case {
        Ext bytes;
        uint32_t rate;
    };
    const std::vector<Case> cases = {
        {{0x40, 0x0D, 0xAC, 0x45, 0, 0, 0, 0, 0, 0}, 22051},     // 22050.5 goes up
        {{0x40, 0x0E, 0xAC, 0x44, 0x40, 0, 0, 0, 0, 0}, 44100},  // 44100.25 goes down
        {{0x40, 0x1F, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},            // from 2^32 up
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{0x3F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}, 2},                     // 1.5 Hz
        {{0xFF, 0x0E, 0xAC, 0x44, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 44100},  // sign and low mantissa unused
    };
    for (const auto& c : cases) EXPECT_EQ(ExtendedToRate(c.bytes.data()), c.rate);
}

TEST(ExtendedRate, RoundTripOverManyRates) {
    // Every rate up to 2^20, then a sweep with a prime stride up to the largest 32-bit value.
    for (uint32_t rate = 2; rate < (1u << 20); ++rate) ASSERT_EQ(ExtendedToRate(encode(rate).data()), rate);
    // The stride 7919 × 131 = 1,037,389 covers the rest of the 32-bit range in about 4,140 steps.
    for (uint64_t rate = 1u << 20; rate <= 0xFFFFFFFFull; rate += uint64_t{7919} * 131) {
        ASSERT_EQ(ExtendedToRate(encode(static_cast<uint32_t>(rate)).data()), rate);
    }
    // The sign-bit edge and the top of the range.
    for (uint32_t rate : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu})
        EXPECT_EQ(ExtendedToRate(encode(rate).data()), rate);
}

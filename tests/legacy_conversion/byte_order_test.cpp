#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "byte_order.h"
#include "byte_stream.h"

using namespace legacy_conversion;

namespace {

using Ext = std::array<uint8_t, 10>;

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
    EXPECT_EQ(read_uint32_le(bytes), 0x78563412u);
}

TEST(ByteOrder, SampleReversalByWidth) {
    struct Case {
        unsigned width;
        std::vector<uint8_t> in, out;
    };
    const std::vector<Case> cases = {
        {1, {0x81}, {0x81}},
        {2, {1, 2}, {2, 1}},
        {3, {1, 2, 3}, {3, 2, 1}},
        {4, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {8, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        auto bytes = c.in;
        SampleSwap swap = swap_for_width(c.width);
        ASSERT_NE(swap, nullptr) << c.width;
        swap(bytes.data());
        EXPECT_EQ(bytes, c.out) << "width " << c.width;
    }
    for (unsigned width : {0u, 5u, 6u, 7u, 9u}) EXPECT_EQ(swap_for_width(width), nullptr) << width;
    EXPECT_EQ(bytes_per_sample(12), 2u);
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
    for (uint64_t rate = 1u << 20; rate <= 0xFFFFFFFFull; rate += uint64_t{7919} * 131) {
        ASSERT_EQ(ExtendedToRate(encode(static_cast<uint32_t>(rate)).data()), rate);
    }
    for (uint32_t rate : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu})
        EXPECT_EQ(ExtendedToRate(encode(rate).data()), rate);
}

TEST(ExtendedRate, ReadFromStream) {
    const std::vector<uint8_t> bytes = {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0};
    auto in = MemoryStream::reader(bytes);
    EXPECT_EQ(ReadExtendedRate(*in), 48000u);
    EXPECT_EQ(ReadExtendedRate(*in), 0u);  // at the end
    // A short read keeps the missing bytes zero: 40 0E BB gives 0xBB000000 >> 16 = 47872.
    const std::vector<uint8_t> short_bytes = {0x40, 0x0E, 0xBB};
    auto short_in = MemoryStream::reader(short_bytes);
    EXPECT_EQ(ReadExtendedRate(*short_in), 47872u);
}

TEST(ByteOrder, BigEndianReadsFromStream) {
    const std::vector<uint8_t> bytes = {0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x0D, 0xFF};
    auto in = MemoryStream::reader(bytes);
    uint16_t v16 = 0;
    uint32_t v32 = 0;
    EXPECT_EQ(ReadUInt16BE(&v16, *in), 2u);
    EXPECT_EQ(v16, 0x0102);
    EXPECT_EQ(ReadUInt32BEFromFile(&v32, *in), 4u);
    EXPECT_EQ(v32, 0x0A0B0C0Du);
    EXPECT_EQ(ReadUInt16BE(&v16, *in), 1u);
    EXPECT_EQ(ReadUInt32BEFromFile(&v32, *in), 0u);
}

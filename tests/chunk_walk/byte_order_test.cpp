/*
 * Checks the chunk_walk byte-order loads and stores and its overflow-checked size arithmetic
 * against fixed values. One 8-byte pattern is loaded at each width in both orders, stored back,
 * and compared with the fixed-width helpers; stores must stop at the width asked; safe_add, fits
 * and present are tried at the top of the 64-bit range and past the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chunk_walk/byte_order.h"
#include "chunk_walk/safe_size.h"

namespace {

// Eight different bytes, so any swapped or misplaced byte changes the loaded value.
const uint8_t kBytes[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

TEST(ByteOrder, LoadsEachWidthBothWays) {
    struct Case {
        size_t width;
        uint64_t le, be;
    };
    const std::vector<Case> cases = {
        {1, 0x01, 0x01},
        {2, 0x2301, 0x0123},
        {3, 0x452301, 0x012345},
        {4, 0x67452301, 0x01234567},
        {8, 0xEFCDAB8967452301, 0x0123456789ABCDEF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chunk_walk::load_le(kBytes, c.width), c.le) << c.width;
        EXPECT_EQ(chunk_walk::load_be(kBytes, c.width), c.be) << c.width;
        EXPECT_EQ(chunk_walk::load(kBytes, c.width, chunk_walk::Endian::big), c.be) << c.width;
        uint8_t out[8] = {};
        chunk_walk::store_le(out, c.le, c.width);
        // Storing the loaded value at the same width gives back the pattern's leading bytes, in
        // either order.
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.width), std::vector<uint8_t>(kBytes, kBytes + c.width));
        chunk_walk::store_be(out, c.be, c.width);
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.width), std::vector<uint8_t>(kBytes, kBytes + c.width));
    }
    EXPECT_EQ(chunk_walk::le16(kBytes), 0x2301u);
    EXPECT_EQ(chunk_walk::be16(kBytes), 0x0123u);
    EXPECT_EQ(chunk_walk::le32(kBytes), 0x67452301u);
    EXPECT_EQ(chunk_walk::be32(kBytes), 0x01234567u);
    EXPECT_EQ(chunk_walk::le64(kBytes), 0xEFCDAB8967452301u);
    EXPECT_EQ(chunk_walk::be64(kBytes), 0x0123456789ABCDEFu);
}

TEST(ByteOrder, StoresOnlyTheBytesAsked) {
    uint8_t out[4] = {9, 9, 9, 9};
    chunk_walk::store_le(out, 0x11223344, 2);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x44, 0x33, 9, 9}));
    chunk_walk::store_be(out, 0x11223344, 2);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x33, 0x44, 9, 9}));
}

TEST(SafeSize, NeverWraps) {
    EXPECT_EQ(chunk_walk::safe_add(UINT64_MAX - 1, 1), UINT64_MAX);
    EXPECT_FALSE(chunk_walk::safe_add(UINT64_MAX, 1));
    EXPECT_FALSE(chunk_walk::safe_add(UINT64_MAX - 1, 1, 1));
    // 8 + 0xFFFFFFFF + 1 = 0x100000008: a sum past 32 bits comes back whole; only a sum past
    // UINT64_MAX fails.
    EXPECT_EQ(chunk_walk::safe_add(8, 0xFFFFFFFF, 1), 0x100000008u);
    EXPECT_TRUE(chunk_walk::fits(10, 0, 10));
    EXPECT_FALSE(chunk_walk::fits(11, 0, 10));
    // UINT64_MAX + 2 would wrap to 1, which lies inside 10; fits refuses it instead.
    EXPECT_FALSE(chunk_walk::fits(2, UINT64_MAX, 10));
    // present(4, 100, 10) is 6, the bytes from 4 to the end at 10 out of the 100 asked; a start at
    // 12, past the end, gives 0 rather than a wrapped count.
    EXPECT_EQ(chunk_walk::present(4, 100, 10), 6u);
    EXPECT_EQ(chunk_walk::present(12, 1, 10), 0u);
}

}  // namespace

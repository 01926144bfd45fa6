// Reading ahead on a second thread: blocks come in order and whole, a short or failed read ends
// the run with nullptr, and a reader dropped halfway stops without waiting for the rest.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "block_reader.h"
#include "byte_stream.h"

using namespace legacy_conversion;

namespace {

std::vector<uint8_t> counting(size_t n) {
    std::vector<uint8_t> b(n);
    std::iota(b.begin(), b.end(), uint8_t{0});
    return b;
}

TEST(BlockReader, BlocksInOrderThenTheRest) {
    const auto bytes = counting(10007);
    for (size_t block : {1u, 7u, 1000u, 10007u, 20000u}) {
        SCOPED_TRACE(block);
        auto in = MemoryStream::reader(bytes);
        ASSERT_TRUE(in->skip(3));
        BlockReader reader(*in, bytes.size() - 3, block);
        std::vector<uint8_t> got;
        size_t size = 0;
        while (uint8_t* b = reader.next(size)) {
            ASSERT_EQ(size, std::min(block, bytes.size() - 3 - got.size()));
            got.insert(got.end(), b, b + size);
        }
        EXPECT_EQ(got, std::vector<uint8_t>(bytes.begin() + 3, bytes.end()));
    }
}

TEST(BlockReader, ShortOrFailedReadsEndTheRun) {
    const auto bytes = counting(100);
    auto in = MemoryStream::reader(bytes);
    BlockReader reader(*in, 150, 40);  // asks for more than the stream holds
    size_t size = 0, whole = 0;
    while (reader.next(size) != nullptr) ++whole;
    EXPECT_EQ(whole, 2u);  // 0-39, 40-79; the third block comes up short
    EXPECT_EQ(reader.next(size), nullptr);

    auto empty = MemoryStream::reader(bytes);
    BlockReader nothing(*empty, 0, 40);
    EXPECT_EQ(nothing.next(size), nullptr);
}

TEST(BlockReader, DroppedHalfwayStops) {
    const auto bytes = counting(1 << 16);
    for (int taken = 0; taken < 3; ++taken) {
        auto in = MemoryStream::reader(bytes);
        BlockReader reader(*in, bytes.size(), 16);
        size_t size = 0;
        for (int i = 0; i < taken; ++i) ASSERT_NE(reader.next(size), nullptr);
    }  // each reader is destroyed with blocks left unread
}

}  // namespace

/*
 * Checks the bext record helpers. NewBextChunk makes zeroed records of at least kBextMinimumSize
 * bytes. ReadBextChunk takes a declared size but keeps only the bytes the stream holds.
 * WriteBextChunk writes a padded lower-case 'bext' chunk and returns the byte count.
 * stamp_bext_chunk_at fills in an originator reference, date and time, and redraw_stamp_digits
 * renews only its random digits. All tests run on MemoryStream readers and writers, with injected
 * write failures, and never touch the disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "bext_chunk.h"
#include "byte_stream.h"
#include "legacy_test_support.h"

using namespace legacy_conversion;

namespace {

// Builds a time_t from local calendar fields. tm_isdst = -1 lets mktime decide on daylight saving,
// so the stamp reads back the same wall-clock date and time.
std::time_t local_time(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

}  // namespace

TEST(BextChunk, NewRecordIsAtLeast604ZeroBytes) {
    // Requests below 604 are raised to the minimum; 605 and 5000 are kept as asked.
    for (uint32_t request : {0u, 1u, 603u, 604u, 605u, 5000u}) {
        BextPtr b = NewBextChunk(request);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->size(), std::max(request, kBextMinimumSize));
        EXPECT_TRUE(std::all_of(b->body.begin(), b->body.end(), [](uint8_t v) { return v == 0; }));
    }
    // One byte over the maximum gives no record at all.
    EXPECT_EQ(NewBextChunk(kBextMaximumSize + 1), nullptr);
}

TEST(BextChunk, ReadClampsToTheBytesPresent) {
    struct Case {
        uint32_t declared;
        size_t present;
        uint32_t expected_size;
    };
    // The expected size is min(declared, present), raised to 604. For example, 0xFFFFFFFF declared
    // with 700 present gives 700, and 0x80000000 declared with only 10 present gives 604.
    const std::vector<Case> cases = {
        {602, 602, 604},                                // short body extended with zeros
        {605, 605, 605},       {0xFFFFFFFF, 700, 700},  // a huge declared size takes only what is there
        {0x80000000, 10, 604}, {2000, 1000, 1000},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.present);
        // A position-dependent pattern, so that shifted or dropped bytes show up in the
        // comparison.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        auto in = MemoryStream::reader(bytes);
        BextPtr b = ReadBextChunk(c.declared, *in);
        ASSERT_NE(b, nullptr) << c.declared;
        EXPECT_EQ(b->size(), c.expected_size) << c.declared;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), b->body.begin()));
        // Past the bytes that were present, the body is zero fill.
        EXPECT_TRUE(std::all_of(b->body.begin() + static_cast<long>(c.present), b->body.end(),
                                [](uint8_t v) { return v == 0; }));
    }
}

TEST(BextChunk, WriteAddsPadAndLowerCaseId) {
    // A "BEXT" body of 602 bytes is written as "bext" of 604.
    std::vector<uint8_t> body(602, 0x41);
    auto in = MemoryStream::reader(body);
    BextPtr b = ReadBextChunk(602, *in);
    ASSERT_NE(b, nullptr);
    auto out = MemoryStream::writer();
    // 612 = 8-byte chunk header + the 602 body bytes grown to 604 on read.
    EXPECT_EQ(WriteBextChunk(b.get(), *out), 612u);
    const auto& w = out->bytes();
    ASSERT_EQ(w.size(), 612u);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "bext");
    EXPECT_EQ(legacy_test::read_le32(&w[4]), 604u);
    // The last source byte, then the two zero bytes added by growing the body to 604.
    EXPECT_EQ(w[8 + 601], 0x41);
    EXPECT_EQ(w[8 + 602], 0);
    EXPECT_EQ(w[8 + 603], 0);

    BextPtr odd = NewBextChunk(605);
    auto out_odd = MemoryStream::writer();
    // An odd 605-byte body is written as 8 + 605 + 1 pad byte = 614.
    EXPECT_EQ(WriteBextChunk(odd.get(), *out_odd), 614u);
    EXPECT_EQ(out_odd->bytes().size(), 614u);

    auto none = MemoryStream::writer();
    EXPECT_EQ(WriteBextChunk(nullptr, *none), 0u);
    EXPECT_TRUE(none->bytes().empty());

    auto failing = MemoryStream::writer();
    failing->fail_after_bytes(100);
    // A write that fails at byte 100 makes the whole call report 0.
    EXPECT_EQ(WriteBextChunk(odd.get(), *failing), 0u);
}

TEST(BextChunk, StampLayout) {
    const std::time_t when = local_time(2015, 5, 15, 14, 3, 7);
    BextPtr b = stamp_bext_chunk_at(kCombineWavStamp, when);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->size(), 604u);
    const std::string ref = legacy_test::originator_reference(b->body);
    EXPECT_EQ(ref.find('\0'), std::string::npos);
    // The 17-character prefix is followed by the stamp time 14:03:07 as HHMMSS, then only digits
    // up to the end.
    EXPECT_EQ(ref.substr(0, 23), "VZKCONVRTCOMBIWAV140307");
    EXPECT_TRUE(std::all_of(ref.begin() + 23, ref.end(), [](char c) { return c >= '0' && c <= '9'; }));
    EXPECT_EQ(std::string(b->body.begin() + 320, b->body.begin() + 330), "2015-05-15");
    EXPECT_EQ(std::string(b->body.begin() + 330, b->body.begin() + 338), "14:03:07");
    // Everything else stays zero.
    for (size_t i = 0; i < b->body.size(); ++i) {
        // Bytes 288 up to 338 hold the reference, with the date at 320 and the time at 330.
        if (i >= 288 && i < 338) continue;
        ASSERT_EQ(b->body[i], 0) << "offset " << i;
    }
}

TEST(BextChunk, TwoStampsDifferOnlyInTheirDigits) {
    const std::time_t when = local_time(2020, 1, 2, 3, 4, 5);
    BextPtr a = stamp_bext_chunk_at(kSplitWavStamp, when);
    BextPtr b = stamp_bext_chunk_at(kSplitWavStamp, when);
    // Nine random digits collide once in 10^9; try a few times before calling it a fault.
    for (int i = 0; i < 3 && a->body == b->body; ++i) redraw_stamp_digits(*b);
    EXPECT_NE(a->body, b->body);
    for (size_t i = 0; i < a->body.size(); ++i)
        if (i < kStampDigitsOffset || i >= kStampDigitsOffset + kStampDigitCount) {
            ASSERT_EQ(a->body[i], b->body[i]) << i;
        }

    BextPtr c = stamp_bext_chunk_at(kSplitWavStamp, when);
    const auto before = c->body;
    redraw_stamp_digits(*c);
    for (int i = 0; i < 3 && c->body == before; ++i) redraw_stamp_digits(*c);
    EXPECT_NE(c->body, before);
    // Redrawing keeps the first 23 characters, the prefix and the time, as they were.
    EXPECT_EQ(legacy_test::originator_reference(c->body).substr(0, 23),
              legacy_test::originator_reference(before).substr(0, 23));
}

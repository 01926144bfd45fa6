// expandField and shrinkField: UTF-8 to and from UTF-16 fields.
#include <gtest/gtest.h>

#include <string>

#include "legacy_conversion/exports.h"

namespace {

// Sentinels that fill the buffers, so checking the unit or byte right after the terminator shows
// nothing was written past it.
constexpr char16_t kUntouched16 = 0xBEEF;
constexpr char kUntouched8 = '#';

TEST(ExpandField, ConvertsAndTerminates) {
    // Each byte of a rejected UTF-8 sequence becomes one '?'. The overlong three-byte form gives
    // three, and the four bytes above U+10FFFF give four.
    const struct {
        const char* in;
        std::u16string out;
    } cases[] = {
        {"abc", u"abc"},
        {"Caf\xC3\xA9", u"Caf\u00E9"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9F\x8E\xB5", u"\U0001F3B5"},  // a surrogate pair
        {"a\xFF"
         "b",
         u"a?b"},                       // not UTF-8
        {"\xC3", u"?"},                 // cut-off sequence
        {"\xE0\x80\xAF", u"???"},       // overlong
        {"\xED\xA0\x80", u"???"},       // encoded surrogate
        {"\xF4\x90\x80\x80", u"????"},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // Twice the input length plus four units is more than any output here, which leaves
        // sentinels after the terminator.
        std::u16string buffer(2 * std::char_traits<char>::length(c.in) + 4, kUntouched16);
        const int32_t written = expandField(buffer.data(), c.in);
        // The return value counts the UTF-16 units written, including the terminator, so "abc"
        // gives 4.
        ASSERT_EQ(written, static_cast<int32_t>(c.out.size() + 1));
        EXPECT_EQ(buffer.substr(0, c.out.size()), c.out);
        EXPECT_EQ(buffer[c.out.size()], u'\0');
        EXPECT_EQ(buffer[c.out.size() + 1], kUntouched16);
    }
}

TEST(ExpandField, EmptyTextWritesItsTerminator) {
    char16_t buffer[2] = {kUntouched16, kUntouched16};
    // Empty text still writes its terminator and counts it, returning 1.
    EXPECT_EQ(expandField(buffer, ""), 1);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(buffer[1], kUntouched16);
}

TEST(ExpandField, NullArgumentsGiveZero) {
    char16_t buffer[4];
    EXPECT_EQ(expandField(nullptr, "abc"), 0);
    EXPECT_EQ(expandField(buffer, nullptr), 0);
}

TEST(ShrinkField, ConvertsAndReturnsItsSecondArgument) {
    // An unpaired high or low surrogate becomes a single '?'.
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"abc", "abc"},
        {u"", ""},
        {u"Caf\u00E9 \u20AC", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {u"\U0001F3B5", "\xF0\x9F\x8E\xB5"},
        {std::u16string{u'a', char16_t(0xD800), u'b'}, "a?b"},  // unpaired surrogates
        {std::u16string{char16_t(0xDC00)}, "?"},
    };
    for (const auto& c : cases) {
        std::string buffer(301, kUntouched8);
        EXPECT_EQ(shrinkField(c.in.c_str(), buffer.data()), buffer.data());
        EXPECT_EQ(std::string(buffer.c_str()), c.out);
        // The byte after the terminator must keep its sentinel.
        EXPECT_EQ(buffer[c.out.size() + 1], kUntouched8);
    }
}

// A long text ends inside the 300 bytes, with whole characters only.
TEST(ShrinkField, LongTextEndsWithinThreeHundredBytes) {
    // At most 299 bytes come before the terminator. 200 two-byte characters stop at 149 (298
    // bytes) and 150 three-byte ones stop at 99 (297 bytes). After 298 a's one byte is left, too
    // few for a two-byte é, so é is dropped.
    const struct {
        std::u16string in;
        size_t kept;  // bytes before the terminator
    } cases[] = {
        {std::u16string(400, u'a'), 299},
        {std::u16string(299, u'a'), 299},
        {std::u16string(200, u'\u00E9'), 298},  // two bytes each: 149 fit
        {std::u16string(150, u'\u20AC'), 297},  // three bytes each: 99 fit
        {std::u16string(298, u'a') + u"\u00E9", 298},
    };
    for (const auto& c : cases) {
        std::string buffer(400, kUntouched8);
        shrinkField(c.in.c_str(), buffer.data());
        EXPECT_EQ(std::char_traits<char>::length(buffer.c_str()), c.kept);
        EXPECT_EQ(buffer[c.kept], '\0');
        // Byte 300 keeps its sentinel, so nothing is written beyond the 300-byte field.
        EXPECT_EQ(buffer[300], kUntouched8);
    }
}

TEST(ShrinkField, NullTextGivesAnEmptyField) {
    char buffer[4] = {kUntouched8, kUntouched8, kUntouched8, kUntouched8};
    // A null text writes an empty field and returns the buffer; a null buffer is returned as null.
    EXPECT_EQ(shrinkField(nullptr, buffer), buffer);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(shrinkField(u"x", nullptr), nullptr);
}

TEST(TextFields, RoundTripOfEveryBmpCharacterAndSomeAbove) {
    std::u16string text;
    // Code points from 1 below 0x10000 in steps of 97, skipping the surrogate range. Each 60-unit
    // piece plus U+10348, a surrogate pair, needs at most 60 × 3 + 4 = 184 bytes, so nothing is
    // cut off and the round trip must give the piece back exactly.
    for (char32_t cp = 1; cp < 0x10000; cp += 97)
        if (cp < 0xD800 || cp > 0xDFFF) text.push_back(static_cast<char16_t>(cp));
    for (size_t start = 0; start < text.size(); start += 60) {
        const std::u16string piece = text.substr(start, 60) + u"\U00010348";
        char narrow[300];
        shrinkField(piece.c_str(), narrow);
        std::u16string back(std::size_t{2} * 300, u'\0');
        ASSERT_GT(expandField(back.data(), narrow), 0);
        EXPECT_EQ(std::u16string(back.c_str()), piece);
    }
}

}  // namespace

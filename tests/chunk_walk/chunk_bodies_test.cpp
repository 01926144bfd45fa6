// The fmt and ds64 decoders over right and wrong-but-plausible bodies: each gives what the body
// holds and nothing it does not, and leaves the verdict to its reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "chunk_builder.h"
#include "chunk_walk/ds64_chunk.h"
#include "chunk_walk/format_chunk.h"

namespace chunk_walk {

// Lives in chunk_walk so gtest finds it by argument-dependent lookup when an equality check on a
// FormatChunk fails; each optional field is printed only when set, and the GUID only as present.
void PrintTo(const FormatChunk& f, std::ostream* os) {
    const auto opt = [os](const char* name, const auto& v) {
        if (v) *os << " " << name << " " << *v;
    };
    *os << "tag " << f.format_tag << " channels " << f.channels << " rate " << f.sample_rate << " byte rate "
        << f.byte_rate << " align " << f.block_align << " bits " << f.bits_per_sample;
    opt("cbSize", f.extension_size);
    opt("valid", f.valid_bits);
    opt("mask", f.channel_mask);
    opt("sub tag", f.sub_format_tag);
    if (f.sub_format) *os << " sub-format GUID";
}

// The same for Ds64Chunk: the sizes that are set, then each table entry as id=size.
void PrintTo(const Ds64Chunk& d, std::ostream* os) {
    const auto opt = [os](const char* name, const auto& v) {
        if (v) *os << " " << name << " " << *v;
    };
    opt("riff", d.riff_size);
    opt("data", d.data_size);
    opt("samples", d.sample_count);
    opt("table length", d.table_length);
    *os << " entries";
    for (const auto& e : d.table) *os << " " << id_text(e.id) << "=" << e.size;
}

}  // namespace chunk_walk

namespace {

using chunk_walk::FormatChunk;
using fixture::Bytes;
using fixture::cat;
using fixture::le16;
using fixture::le32;

Bytes first(const Bytes& b, size_t n) { return fixture::slice(b, 0, n); }

// The KSDATAFORMAT sub-format GUID of a plain tag, with its tail as given.
Bytes sub_format(uint16_t tag, Bytes tail = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
    return cat(le16(tag), le16(0), tail);
}

// Copies the first 16 bytes; b must hold at least that many.
chunk_walk::Guid guid_of(const Bytes& b) {
    chunk_walk::Guid g{};
    std::copy_n(b.begin(), g.size(), g.begin());
    return g;
}

// The six fields every format has, and no extension.
FormatChunk fields(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    FormatChunk f;
    f.format_tag = tag;
    f.channels = channels;
    f.sample_rate = rate;
    // Bytes per sample rounded up, times channels: 24 bits over 6 channels give 3*6 = 18, and a
    // byte rate of 48000*18 = 864000.
    f.block_align = static_cast<uint16_t>((bits + 7) / 8 * channels);
    f.byte_rate = rate * f.block_align;
    f.bits_per_sample = bits;
    return f;
}

const FormatChunk kStereo16 = fields(1, 2, 48000, 16);

// Sets the extension fields; arguments left out stay empty, and the GUID is set only when given.
FormatChunk with_extension(FormatChunk f, std::optional<uint16_t> cb, std::optional<uint16_t> valid = {},
                           std::optional<uint32_t> mask = {}, std::optional<uint16_t> sub_tag = {},
                           std::optional<Bytes> guid = {}) {
    f.extension_size = cb;
    f.valid_bits = valid;
    f.channel_mask = mask;
    f.sub_format_tag = sub_tag;
    if (guid) f.sub_format = guid_of(*guid);
    return f;
}

struct FormatCase {
    std::string name;
    Bytes body;
    std::optional<FormatChunk> decoded;
    uint16_t coding;    // what coding() says
    uint16_t standard;  // the tag whose standard GUID the sub-format is, 0 for none
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

std::vector<FormatCase> format_cases() {
    // The extensible body: cbSize at 16, valid bits at 18, channel mask at 20, and the 16-byte
    // GUID from 24, whose first two bytes are the sub-format tag.
    const Bytes ext24 = fixture::fmt_extensible_body(6, 48000, 24, 0x3F);
    const Bytes ext_float = fixture::fmt_extensible_body(2, 44100, 32, 0x3, true);
    const FormatChunk ext24_fields = fields(0xFFFE, 6, 48000, 24);
    // Differs from the standard PCM GUID in its last byte only.
    const Bytes odd_guid = sub_format(1, {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x72});
    // For the extensible tag 0xFFFE, coding() is the sub-format tag once its two bytes are present
    // and 0xFFFE otherwise: cut after the mask gives 0xFFFE, cut inside the GUID still gives 1,
    // while sub_format_is needs the whole standard GUID. Under 16 bytes nothing decodes.
    return {
        {"Pcm", fixture::fmt_body(2, 48000, 16), kStereo16, 1, 0},
        {"Float", fixture::fmt_body(1, 44100, 32, 3), fields(3, 1, 44100, 32), 3, 0},
        {"PcmWithEmptyExtension", cat(fixture::fmt_body(2, 48000, 16), le16(0)), with_extension(kStereo16, 0), 1, 0},
        {"Extensible", ext24, with_extension(ext24_fields, 22, 24, 0x3F, 1, sub_format(1)), 1, 1},
        {"ExtensibleFloat", ext_float, with_extension(fields(0xFFFE, 2, 44100, 32), 22, 32, 0x3, 3, sub_format(3)), 3,
         3},
        // The fields are read where they stand, whatever cbSize says: a reader decides what that means.
        {"ExtensibleWithCbSizeTooSmall", cat(first(ext24, 16), le16(0), fixture::slice(ext24, 18, 22)),
         with_extension(ext24_fields, 0, 24, 0x3F, 1, sub_format(1)), 1, 1},
        {"ExtensibleCutAfterTheMask", first(ext24, 24), with_extension(ext24_fields, 22, 24, 0x3F), 0xFFFE, 0},
        {"ExtensibleCutInsideTheGuid", first(ext24, 30), with_extension(ext24_fields, 22, 24, 0x3F, 1), 1, 0},
        {"ExtensibleWithAnOddGuid", cat(first(ext24, 24), odd_guid),
         with_extension(ext24_fields, 22, 24, 0x3F, 1, odd_guid), 1, 0},
        // A plain tag keeps its own coding even with extensible-looking bytes behind it.
        {"PcmWithExtensibleBytes", cat(fixture::fmt_body(2, 48000, 16), fixture::slice(ext24, 16, 24)),
         with_extension(kStereo16, 22, 24, 0x3F, 1, sub_format(1)), 1, 1},
        {"FifteenBytes", first(fixture::fmt_body(2, 48000, 16), 15), std::nullopt, 0, 0},
        {"Empty", {}, std::nullopt, 0, 0},
    };
}

class FormatBody : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatBody, DecodesWhatTheBodyHolds) {
    const FormatCase& c = GetParam();
    const auto decoded = chunk_walk::decode_format_chunk(c.body.data(), c.body.size());
    // An ASSERT, so the checks below run only on the expected decode; a body without the 16
    // leading bytes ends the test here.
    ASSERT_EQ(decoded, c.decoded);
    if (!decoded) return;
    EXPECT_EQ(decoded->coding(), c.coding);
    // sub_format_is is tried for PCM (1) and float (3) and must hold only for the case's standard
    // tag, so a standard of 0 expects both false.
    for (uint16_t tag : {uint16_t{1}, uint16_t{3}}) EXPECT_EQ(decoded->sub_format_is(tag), tag == c.standard) << tag;
}

// The encoder gives back the first 16 bytes of every body the decoder read, extension or not.
TEST_P(FormatBody, EncodesTheFieldsItDecoded) {
    const FormatCase& c = GetParam();
    if (!c.decoded) return;
    // The encoder writes only the leading kFormatFieldsSize bytes, so even CbSizeTooSmall, whose
    // change starts at byte 16, matches its body.
    const auto encoded = chunk_walk::encode_format_fields(*c.decoded);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), first(c.body, chunk_walk::kFormatFieldsSize));
}

INSTANTIATE_TEST_SUITE_P(Bodies, FormatBody, testing::ValuesIn(format_cases()),
                         [](const testing::TestParamInfo<FormatCase>& param_info) { return param_info.param.name; });

// The fields the decoder should give, and whether complete() counts the body as whole.
struct Ds64Case {
    std::string name;
    Bytes body;
    chunk_walk::Ds64Chunk decoded;
    bool complete;
};

void PrintTo(const Ds64Case& c, std::ostream* os) { *os << c.name; }

chunk_walk::Ds64Chunk ds64(std::optional<uint64_t> riff, std::optional<uint64_t> data, std::optional<uint64_t> samples,
                           std::optional<uint32_t> length, std::vector<chunk_walk::Ds64Entry> table = {}) {
    // Fields in declaration order: riff size, data size, sample count, table length, table.
    return {riff, data, samples, length, std::move(table)};
}

// Overwrites the table length, the 32-bit field at 24 after the three 64-bit sizes at 0, 8 and 16,
// and leaves the entries as they are.
Bytes with_table_length(Bytes body, uint32_t length) {
    fixture::Bytes field = le32(length);
    std::copy(field.begin(), field.end(), body.begin() + 24);
    return body;
}

std::vector<Ds64Case> ds64_cases() {
    const auto id = chunk_walk::make_id;
    const Bytes one_entry = fixture::ds64_body(100, 60, 15, {{"LIST", 5}});
    const Bytes two_entries = fixture::ds64_body(100, 60, 15, {{"LIST", 5}, {"axml", 7}});
    // A field is decoded only when all its bytes are in the body: 16 bytes give the riff and data
    // sizes, 27 all but the table length; entries are kept up to the first cut one or the count.
    // complete() is false when a field or counted entry is missing; bytes after the table do not
    // matter.
    return {
        {"Whole", one_entry, ds64(100, 60, 15, 1, {{id("LIST"), 5}}), true},
        {"NoTable", fixture::ds64_body(1, 2, 3), ds64(1, 2, 3, 0), true},
        {"TableCountPastTheBody", with_table_length(one_entry, 3), ds64(100, 60, 15, 3, {{id("LIST"), 5}}), false},
        {"HugeTableCount", with_table_length(fixture::ds64_body(1, 2, 3), 0xFFFFFFFF), ds64(1, 2, 3, 0xFFFFFFFF),
         false},
        {"LastEntryCutShort", first(two_entries, two_entries.size() - 1), ds64(100, 60, 15, 2, {{id("LIST"), 5}}),
         false},
        {"BytesAfterTheTable", cat(fixture::ds64_body(1, 2, 3), Bytes(12, 0x41)), ds64(1, 2, 3, 0), true},
        {"NoTableLength", first(one_entry, 27), ds64(100, 60, 15, {}), false},
        {"OnlyTheRiffAndDataSizes", first(one_entry, 16), ds64(100, 60, {}, {}), false},
        {"SevenBytes", first(one_entry, 7), ds64({}, {}, {}, {}), false},
    };
}

class Ds64Body : public testing::TestWithParam<Ds64Case> {};

TEST_P(Ds64Body, DecodesWhatTheBodyHolds) {
    const Ds64Case& c = GetParam();
    const auto decoded = chunk_walk::decode_ds64_chunk(c.body.data(), c.body.size());
    EXPECT_EQ(decoded, c.decoded);
    EXPECT_EQ(decoded.complete(), c.complete);
}

INSTANTIATE_TEST_SUITE_P(Bodies, Ds64Body, testing::ValuesIn(ds64_cases()),
                         [](const testing::TestParamInfo<Ds64Case>& param_info) { return param_info.param.name; });

// A chunk of any id takes the size of the table's first entry for it, however many chunks of that
// id follow; data takes its own field's, whatever the table says of "data".
TEST(Ds64Sizes, TakeDataFromItsFieldAndOthersFromTheirFirstEntry) {
    const Bytes body = fixture::ds64_body(
        100, 60, 15, {{"data", 1}, {"LIST", 5}, {"axml", 7}, {"LIST", 9}, {"bext", 0}, {"axml", 3}, {"LIST", 11}});
    // The table holds data with 1, LIST three times and axml twice; size_of must take 60 from the
    // data field, and 5 and 7 from the first LIST and axml entries.
    const chunk_walk::Ds64Sizes sizes(chunk_walk::decode_ds64_chunk(body.data(), body.size()));
    // Too short for the data size, let alone the table.
    const chunk_walk::Ds64Sizes short_body(chunk_walk::decode_ds64_chunk(body.data(), 12));
    // Five chars to hold the literal's terminator.
    const struct {
        char id[5];
        std::optional<uint64_t> size;
    } cases[] = {{"data", 60}, {"LIST", 5}, {"axml", 7}, {"bext", 0}, {"LISU", std::nullopt}, {"AXML", std::nullopt}};
    // Ids match exactly: LISU and AXML find nothing, and bext's size of 0 is still found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(sizes.size_of(chunk_walk::make_id(c.id)), c.size);
        EXPECT_EQ(short_body.size_of(chunk_walk::make_id(c.id)), std::nullopt);
    }
}

}  // namespace

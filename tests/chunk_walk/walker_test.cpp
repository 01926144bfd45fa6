/*
 * Tests form recognition and the chunk walker on RIFF, RIFX, RF64, BW64, AIFF, AIFC, Wave64 and
 * CAF files built in memory. walk_all reads the form header with read_form, then calls
 * Walker::next with a read callback into the buffer until it yields nothing, and compares each
 * chunk's id, size, position and present bytes with an expected list. Further tests write form and
 * chunk headers and read them back, drive the walker step by step with a size taken from
 * elsewhere, give it a failing read, and check how ids print.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chunk_builder.h"
#include "chunk_walk/form.h"
#include "chunk_walk/walker.h"

namespace {

using fixture::Bytes;

// position is the offset of the chunk's header, size the size as declared, present the body bytes
// that lie in the file, and sized false when the declared size cannot describe a body.
struct Seen {
    std::string id;
    uint64_t size, position, present;
    bool sized = true;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.id << " size " << s.size << " at " << s.position << " present " << s.present
        << (s.sized ? "" : " (no size)");
}

// Every chunk a walk of the whole buffer yields, after its form header.
std::vector<Seen> walk_all(const Bytes& file) {
    const auto form = chunk_walk::read_form(file.data(), file.size());
    EXPECT_TRUE(form);
    if (!form) return {};
    chunk_walk::Walker walk(*form, file.size());
    auto read = [&file](uint64_t offset, uint8_t* into, size_t n) {
        std::memcpy(into, file.data() + offset, n);  // the walker asks only for bytes inside the file
        return true;
    };
    std::vector<Seen> seen;
    while (const auto chunk = walk.next(read))
        seen.push_back({chunk_walk::id_text(chunk->id), chunk->size, chunk->position, chunk->present, chunk->sized});
    return seen;
}

Bytes bytes(size_t n) { return Bytes(n, 0x5A); }

// Appends n zeros after the form without changing any size field.
Bytes with_tail(Bytes file, size_t n) {
    file.insert(file.end(), n, 0);
    return file;
}

// Drops the last n bytes and leaves the size fields as they were.
Bytes cut(Bytes file, size_t n) {
    file.resize(file.size() - n);
    return file;
}

// RIFX: a RIFF form with big-endian sizes, laid out as an IFF form is.
Bytes rifx(const std::vector<fixture::Chunk>& chunks) {
    // The AIFF builder already writes big-endian sizes; renaming the id makes the result RIFX.
    Bytes file = fixture::aiff(chunks, {}, "WAVE");
    std::memcpy(file.data(), "RIFX", 4);
    return file;
}

// Four letters followed by a 12-byte tail, 16 bytes in all.
Bytes guid(const char* four, std::initializer_list<uint8_t> tail) {
    Bytes b = fixture::text(four);
    b.insert(b.end(), tail);
    return b;
}
Bytes wave64_guid(const char* four) {
    return guid(four, {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A});
}
const Bytes kWave64Riff = guid("riff", {0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00});

// A Wave64 chunk: its GUID, the size counting the 24-byte header (or the one given), the body and
// the zeros up to the next multiple of 8.
Bytes wave64_chunk(const char* four, const Bytes& body, std::optional<uint64_t> stated = {}) {
    // The stated size counts the 24-byte header: a 5-byte body states 29 and is padded to 32.
    Bytes out = fixture::cat(wave64_guid(four), fixture::le64(stated.value_or(24 + body.size())), body);
    out.resize((out.size() + 7) / 8 * 8, 0);
    return out;
}
Bytes wave64(const Bytes& chunks) {
    // The form's size also counts its own 40-byte header.
    return fixture::cat(kWave64Riff, fixture::le64(40 + chunks.size()), wave64_guid("wave"), chunks);
}

// A CAF chunk: type, 64-bit big-endian size (or the one given), body; no padding.
Bytes caf_chunk(const char* type, const Bytes& body, std::optional<uint64_t> stated = {}) {
    Bytes size;
    fixture::put_be(size, stated.value_or(body.size()), 8);
    return fixture::cat(fixture::text(type), size, body);
}
Bytes caf(const Bytes& chunks) {
    // caff, version 1 and flags 0 as big-endian 16-bit values: an 8-byte header, so the first
    // chunk is at 8.
    return fixture::cat(fixture::text("caff"), fixture::be16(1), fixture::be16(0), chunks);
}

struct WalkCase {
    std::string name;
    Bytes file;
    std::vector<Seen> chunks;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// Each position is the last one plus header, body and pad: fmt at 12 with 16 bytes ends at 36,
// LIST's 3 bytes and a pad byte end at 48. The RF64 case applies no ds64 sizes, so data keeps
// 0xFFFFFFFF with 4 bytes present; a huge JUNK size counts the 12 bytes to the end and stops the
// walk; fewer than 8 trailing bytes are no header, while 8 zeros make an empty chunk at 22.
std::vector<WalkCase> walk_cases() {
    using fixture::chunk;
    using fixture::chunk_lying;
    const uint32_t all = 0xFFFFFFFFu;
    // Wave64 sizes are reported without the header: fmt's 40 bytes run 40..80, data's 29 round to
    // 32 and end at 112, and a stated 23 ends the walk unsized. CAF has 12-byte headers and no
    // padding: desc runs 8..52, free's 3 bytes end at 67. An open size on data means the rest of
    // the file, 10 bytes; on free it ends the walk with 46 - 8 - 12 = 26 present.
    return {
        {"RiffPadsOddBodies",
         fixture::riff({chunk("fmt ", bytes(16)), chunk("LIST", bytes(3)), chunk("data", bytes(4))}),
         {{"fmt ", 16, 12, 16}, {"LIST", 3, 36, 3}, {"data", 4, 48, 4}}},
        {"RifxSizesAreBigEndian",
         rifx({chunk("fmt ", bytes(16)), chunk("data", bytes(5))}),
         {{"fmt ", 16, 12, 16}, {"data", 5, 36, 5}}},
        {"Rf64DeclaredSizesAsTheyStand",
         fixture::rf64({chunk("ds64", fixture::ds64_body(60, 4, 1)), chunk_lying("data", bytes(4), all)}),
         {{"ds64", 28, 12, 28}, {"data", all, 48, 4}}},
        {"Bw64LikeRf64",
         fixture::rf64({chunk("ds64", fixture::ds64_body(0, 0, 0)), chunk("data", {})}, "BW64"),
         {{"ds64", 28, 12, 28}, {"data", 0, 48, 0}}},
        {"AiffSizesAreBigEndianAndPadded",
         fixture::aiff({chunk("COMM", bytes(18)), chunk("NAME", bytes(5)), chunk("SSND", bytes(8))}),
         {{"COMM", 18, 12, 18}, {"NAME", 5, 38, 5}, {"SSND", 8, 52, 8}}},
        {"AifcLikeAiff",
         fixture::aiff({chunk("FVER", bytes(4)), chunk("SSND", bytes(9))}, {}, "AIFC"),
         {{"FVER", 4, 12, 4}, {"SSND", 9, 24, 9}}},
        {"ShortLastBodyKeepsWhatIsPresent",
         cut(fixture::riff({chunk("fmt ", bytes(16)), chunk("data", bytes(10))}), 4),
         {{"fmt ", 16, 12, 16}, {"data", 10, 36, 6}}},
        {"HugeSizeEndsTheWalk",
         fixture::riff({chunk_lying("JUNK", bytes(2), all), chunk("data", bytes(2))}),
         {{"JUNK", all, 12, 12}}},
        {"OddLastBodyWithoutPadByte", cut(fixture::riff({chunk("data", bytes(3))}), 1), {{"data", 3, 12, 3}}},
        {"SevenTrailingBytesAreNoHeader", with_tail(fixture::riff({chunk("data", bytes(2))}), 7), {{"data", 2, 12, 2}}},
        {"EightTrailingBytesAreOne",
         with_tail(fixture::riff({chunk("data", bytes(2))}), 8),
         {{"data", 2, 12, 2}, {std::string(4, '\0'), 0, 22, 0}}},
        {"EmptyForm", fixture::riff({}), {}},
        {"Wave64SizesCountTheHeaderAndChunksAlignTo8",
         wave64(
             fixture::cat(wave64_chunk("fmt ", bytes(16)), wave64_chunk("data", bytes(5)), wave64_chunk("junk", {}))),
         {{"fmt ", 16, 40, 16}, {"data", 5, 80, 5}, {"junk", 0, 112, 0}}},
        {"Wave64SizeBelowItsOwnHeaderEndsTheWalk",
         wave64(fixture::cat(wave64_chunk("junk", bytes(8), 23), wave64_chunk("data", bytes(8)))),
         {{"junk", 0, 40, 0, false}}},
        {"Wave64ShortLastBody", cut(wave64(wave64_chunk("data", bytes(16))), 10), {{"data", 16, 40, 6}}},
        {"CafSizesAre64BitBigEndianWithoutPadding",
         caf(fixture::cat(caf_chunk("desc", bytes(32)), caf_chunk("free", bytes(3)), caf_chunk("data", bytes(8)))),
         {{"desc", 32, 8, 32}, {"free", 3, 52, 3}, {"data", 8, 67, 8}}},
        {"CafOpenDataRunsToTheEndOfTheFile",
         caf(fixture::cat(caf_chunk("desc", bytes(32)), caf_chunk("data", bytes(10), UINT64_MAX))),
         {{"desc", 32, 8, 32}, {"data", 10, 52, 10}}},
        {"CafOpenSizeOnAnotherChunkEndsTheWalk",
         caf(fixture::cat(caf_chunk("free", bytes(4), UINT64_MAX), caf_chunk("data", bytes(10)))),
         {{"free", UINT64_MAX, 8, 26}}},
    };
}

class Walk : public testing::TestWithParam<WalkCase> {};

TEST_P(Walk, YieldsEveryChunkWithItsBytesPresent) { EXPECT_EQ(walk_all(GetParam().file), GetParam().chunks); }

INSTANTIATE_TEST_SUITE_P(Forms, Walk, testing::ValuesIn(walk_cases()),
                         [](const testing::TestParamInfo<WalkCase>& param_info) { return param_info.param.name; });

// RF64 and BW64 keep the 0xFFFFFFFF marker as size with ds64 set; Wave64's size is its 64-bit
// field; CAF has no size or type, so both read as zero, and its first chunk is at 8.
TEST(Form, TellsTheFormsApart) {
    using chunk_walk::Endian;
    using chunk_walk::HeaderShape;
    struct Case {
        std::string name;
        Bytes head;
        bool known;
        Endian order;
        bool ds64;
        uint64_t size;
        std::string type;
        HeaderShape shape;
        uint64_t first_chunk;
    };
    const auto bytes_of = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    const Bytes wave64_head = fixture::cat(kWave64Riff, fixture::le64(0x123456789A), wave64_guid("wave"));
    // Ids are case-sensitive and the header must be whole: 11 bytes of RIFF, 39 of Wave64, a
    // lower-case id, or a Wave64 type GUID spelled in capitals give no form.
    const std::vector<Case> cases = {
        {"RIFF", bytes_of(std::string("RIFF\x10\x00\x00\x00WAVE", 12)), true, Endian::little, false, 16, "WAVE",
         HeaderShape::riff, 12},
        {"RIFX", bytes_of(std::string("RIFX\x00\x00\x00\x10WAVE", 12)), true, Endian::big, false, 16, "WAVE",
         HeaderShape::riff, 12},
        {"RF64", bytes_of(std::string("RF64\xFF\xFF\xFF\xFFWAVE", 12)), true, Endian::little, true, 0xFFFFFFFFu, "WAVE",
         HeaderShape::riff, 12},
        {"BW64", bytes_of(std::string("BW64\xFF\xFF\xFF\xFFWAVE", 12)), true, Endian::little, true, 0xFFFFFFFFu, "WAVE",
         HeaderShape::riff, 12},
        {"AIFC",
         bytes_of(std::string("FORM\x00\x00\x01\x00"
                              "AIFC",
                              12)),
         true, Endian::big, false, 256, "AIFC", HeaderShape::riff, 12},
        {"Wave64", wave64_head, true, Endian::little, false, 0x123456789A, "wave", HeaderShape::wave64, 40},
        {"CAF", fixture::cat(fixture::text("caff"), fixture::be16(1), fixture::be16(0)), true, Endian::big, false, 0,
         std::string(4, '\0'), HeaderShape::caf, 8},
        // Wave64 is told by both its GUIDs: its first twelve bytes alone are no form.
        {"Wave64Cut", fixture::slice(wave64_head, 0, 39), false, {}, false, 0, "", {}, 0},
        {"Wave64OtherType",
         fixture::cat(kWave64Riff, fixture::le64(40), wave64_guid("WAVE")),
         false,
         {},
         false,
         0,
         "",
         {},
         0},
        {"Ogg", bytes_of(std::string("OggS\x00\x02\x00\x00\x00\x00\x00\x00", 12)), false, {}, false, 0, "", {}, 0},
        {"LowerCaseRiff", bytes_of(std::string("riff\x10\x00\x00\x00WAVE", 12)), false, {}, false, 0, "", {}, 0},
        {"ShortRiff", bytes_of(std::string("RIFF\x10\x00\x00\x00WAV", 11)), false, {}, false, 0, "", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = chunk_walk::read_form(c.head.data(), c.head.size());
        ASSERT_EQ(form.has_value(), c.known);
        if (!form) continue;
        EXPECT_EQ(form->order, c.order);
        EXPECT_EQ(form->ds64, c.ds64);
        EXPECT_EQ(form->size, c.size);
        EXPECT_EQ(chunk_walk::id_text(form->type), c.type);
        EXPECT_EQ(form->shape, c.shape);
        EXPECT_EQ(form->first_chunk, c.first_chunk);
    }
}

// Each RIFF-shaped form header as the writers write it, in its id's byte order, and read back.
TEST(Form, HeaderWrittenIsReadBack) {
    struct Case {
        std::string id;
        uint32_t size;
        std::string type;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"RIFF", 0x12345678, "WAVE", std::string("RIFF\x78\x56\x34\x12WAVE", 12)},
        {"RF64", 0xFFFFFFFF, "WAVE", std::string("RF64\xFF\xFF\xFF\xFFWAVE", 12)},
        {"BW64", 0xFFFFFFFF, "WAVE", std::string("BW64\xFF\xFF\xFF\xFFWAVE", 12)},
        {"RIFX", 0x12345678, "WAVE", std::string("RIFX\x12\x34\x56\x78WAVE", 12)},
        {"FORM", 0x00000100, "AIFF",
         std::string("FORM\x00\x00\x01\x00"
                     "AIFF",
                     12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        uint8_t head[chunk_walk::kFormHeaderSize];
        // RIFF, RF64 and BW64 sizes go out little-endian, RIFX and FORM big-endian, as the
        // expected bytes show.
        chunk_walk::store_form_header(head, chunk_walk::id_from(reinterpret_cast<const uint8_t*>(c.id.data())), c.size,
                                      chunk_walk::id_from(reinterpret_cast<const uint8_t*>(c.type.data())));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(head), sizeof head), c.bytes);
        const auto form = chunk_walk::read_form(head);
        ASSERT_TRUE(form);
        EXPECT_EQ(chunk_walk::id_text(form->id), c.id);
        EXPECT_EQ(form->size, c.size);
        EXPECT_EQ(chunk_walk::id_text(form->type), c.type);
    }
}

// A chunk header as the writers write it, in both byte orders, is the chunk the walk reads there.
TEST(Walker, ReadsTheChunkHeaderWritten) {
    using chunk_walk::Endian;
    for (const Endian order : {Endian::little, Endian::big}) {
        uint8_t head[chunk_walk::kChunkHeaderSize];
        // Four different size bytes, so the expected strings show the byte order.
        chunk_walk::store_chunk_header(head, chunk_walk::make_id("SSND"), 0x01020305, order);
        const std::string expected =
            order == Endian::big ? std::string("SSND\x01\x02\x03\x05", 8) : std::string("SSND\x05\x03\x02\x01", 8);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(head), sizeof head), expected);
        // An end of UINT64_MAX leaves no size cut short by the end.
        chunk_walk::Walker walk(order, 12, UINT64_MAX);
        const auto chunk = walk.decode(head);
        EXPECT_TRUE(chunk.is("SSND"));
        EXPECT_EQ(chunk.size, 0x01020305u);
    }
}

TEST(Walker, ASizeGivenElsewhereMovesTheWalkAndCountsBytesPresent) {
    // The ds64 header at 12 with its 28-byte body ends at 48; LIST at 48 declares 0xFFFFFFFF over
    // a 6-byte body; data at 62 with 2 bytes ends the 72-byte file.
    const Bytes file =
        fixture::rf64({fixture::chunk("ds64", fixture::ds64_body(0, 0, 0)),
                       fixture::chunk_lying("LIST", bytes(6), 0xFFFFFFFFu), fixture::chunk("data", bytes(2))});
    chunk_walk::Walker walk(chunk_walk::Endian::little, 12, file.size());
    walk.take(file.data() + 12);
    // with_size puts the size from elsewhere, 6, in place of the declared one and recounts
    // present; passing the chunk moves the walk to 48 + 8 + 6 = 62.
    const auto list = walk.with_size(walk.decode(file.data() + 48), 6);
    EXPECT_EQ(list.present, 6u);
    walk.pass(list);
    EXPECT_EQ(walk.next_position(), 62u);

    // A 64-bit size whose end is no position ends the walk instead of wrapping to the start.
    const auto huge = walk.with_size(walk.decode(file.data() + 62), UINT64_MAX - 8);
    EXPECT_EQ(huge.present, 2u);
    EXPECT_EQ(huge.end(), UINT64_MAX);
    walk.pass(huge);
    EXPECT_FALSE(walk.next_position());
}

TEST(Walker, AFailedReadYieldsNothing) {
    const Bytes file = fixture::riff({fixture::chunk("data", bytes(2))});
    chunk_walk::Walker walk(chunk_walk::Endian::little, 12, file.size());
    // A read callback that reports failure makes next yield nothing, though the file holds a data
    // chunk.
    EXPECT_FALSE(walk.next([](uint64_t, uint8_t*, size_t) { return false; }));
}

TEST(ChunkId, PrintableAndEscapedText) {
    struct Case {
        chunk_walk::ChunkId id;
        bool printable;
        std::string text;
    };
    // Printable ASCII is 0x20 (space) to 0x7E (tilde), both ends included.
    const std::vector<Case> cases = {
        {chunk_walk::make_id("fmt "), true, "fmt "},  {{'a', '~', 'b', '~'}, true, "a~b~"},
        {{' ', ' ', ' ', ' '}, true, "    "},         {{'a', '\0', '\\', '\x7F'}, false, "a\\x00\\x5C\\x7F"},
        {{'L', 'I', 'S', '\x1F'}, false, "LIS\\x1F"}, {{'\xFF', 'a', 'b', 'c'}, false, "\\xFFabc"},
    };
    // Any byte outside 0x20..0x7E makes the id unprintable and is written as \x with two
    // upper-case hex digits; the backslash is printable but still written as \x5C, so every
    // backslash in the text starts an escape.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(chunk_walk::is_printable_id(c.id), c.printable);
        EXPECT_EQ(chunk_walk::printable_id_text(c.id), c.text);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chunk_builder.h"
#include "chunk_walk/form.h"
#include "chunk_walk/walker.h"

namespace {

using fixture::Bytes;

struct Seen {
    std::string id;
    uint64_t size, position, present;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.id << " size " << s.size << " at " << s.position << " present " << s.present;
}

// Every chunk a walk of the whole buffer yields, after its form header.
std::vector<Seen> walk_all(const Bytes& file) {
    const auto form = chunk_walk::read_form(file.data());
    EXPECT_TRUE(form);
    if (!form) return {};
    chunk_walk::Walker walk(form->order, chunk_walk::kFormHeaderSize, file.size());
    auto read = [&file](uint64_t offset, uint8_t* into, size_t n) {
        std::memcpy(into, file.data() + offset, n);  // the walker asks only for bytes inside the file
        return true;
    };
    std::vector<Seen> seen;
    while (const auto chunk = walk.next(read))
        seen.push_back({chunk_walk::id_text(chunk->id), chunk->size, chunk->position, chunk->present});
    return seen;
}

Bytes bytes(size_t n) { return Bytes(n, 0x5A); }

Bytes with_tail(Bytes file, size_t n) {
    file.insert(file.end(), n, 0);
    return file;
}

Bytes cut(Bytes file, size_t n) {
    file.resize(file.size() - n);
    return file;
}

// RIFX: a RIFF form with big-endian sizes, laid out as an IFF form is.
Bytes rifx(const std::vector<fixture::Chunk>& chunks) {
    Bytes file = fixture::aiff(chunks, {}, "WAVE");
    std::memcpy(file.data(), "RIFX", 4);
    return file;
}

struct WalkCase {
    std::string name;
    Bytes file;
    std::vector<Seen> chunks;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

std::vector<WalkCase> walk_cases() {
    using fixture::chunk;
    using fixture::chunk_lying;
    const uint32_t all = 0xFFFFFFFFu;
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
    };
}

class Walk : public testing::TestWithParam<WalkCase> {};

TEST_P(Walk, YieldsEveryChunkWithItsBytesPresent) { EXPECT_EQ(walk_all(GetParam().file), GetParam().chunks); }

INSTANTIATE_TEST_SUITE_P(Forms, Walk, testing::ValuesIn(walk_cases()),
                         [](const testing::TestParamInfo<WalkCase>& param_info) { return param_info.param.name; });

TEST(Form, TellsTheFormsApart) {
    struct Case {
        std::string head;
        bool known;
        chunk_walk::Endian order;
        bool ds64;
        uint32_t size;
    };
    const std::vector<Case> cases = {
        {std::string("RIFF\x10\x00\x00\x00WAVE", 12), true, chunk_walk::Endian::little, false, 16},
        {std::string("RIFX\x00\x00\x00\x10WAVE", 12), true, chunk_walk::Endian::big, false, 16},
        {std::string("RF64\xFF\xFF\xFF\xFFWAVE", 12), true, chunk_walk::Endian::little, true, 0xFFFFFFFFu},
        {std::string("BW64\xFF\xFF\xFF\xFFWAVE", 12), true, chunk_walk::Endian::little, true, 0xFFFFFFFFu},
        {std::string("FORM\x00\x00\x01\x00"
                     "AIFC",
                     12),
         true, chunk_walk::Endian::big, false, 256},
        {std::string("OggS\x00\x02\x00\x00\x00\x00\x00\x00", 12), false, {}, false, 0},
        {std::string("riff\x10\x00\x00\x00WAVE", 12), false, {}, false, 0},
    };
    for (const auto& c : cases) {
        const auto form = chunk_walk::read_form(reinterpret_cast<const uint8_t*>(c.head.data()));
        ASSERT_EQ(form.has_value(), c.known) << c.head.substr(0, 4);
        if (!form) continue;
        EXPECT_EQ(form->order, c.order) << c.head.substr(0, 4);
        EXPECT_EQ(form->ds64, c.ds64) << c.head.substr(0, 4);
        EXPECT_EQ(form->size, c.size) << c.head.substr(0, 4);
        EXPECT_EQ(chunk_walk::id_text(form->type), c.head.substr(8, 4));
    }
}

TEST(Walker, ASizeGivenElsewhereMovesTheWalkAndCountsBytesPresent) {
    const Bytes file =
        fixture::rf64({fixture::chunk("ds64", fixture::ds64_body(0, 0, 0)),
                       fixture::chunk_lying("LIST", bytes(6), 0xFFFFFFFFu), fixture::chunk("data", bytes(2))});
    chunk_walk::Walker walk(chunk_walk::Endian::little, 12, file.size());
    walk.take(file.data() + 12);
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
    EXPECT_FALSE(walk.next([](uint64_t, uint8_t*, size_t) { return false; }));
}

TEST(ChunkId, PrintableAndEscapedText) {
    const chunk_walk::ChunkId plain = chunk_walk::make_id("fmt ");
    const chunk_walk::ChunkId odd = {'a', '\0', '\\', '\x7F'};
    EXPECT_TRUE(chunk_walk::is_printable_id(plain));
    EXPECT_FALSE(chunk_walk::is_printable_id(odd));
    EXPECT_EQ(chunk_walk::printable_id_text(plain), "fmt ");
    EXPECT_EQ(chunk_walk::printable_id_text(odd), "a\\x00\\x5C\\x7F");
}

}  // namespace

// The header walker over hand-made containers, honest and lying.
#include <gtest/gtest.h>

#include "chunk_builder.h"
#include "header_walker.h"

namespace {

using fixture::Bytes;
using namespace fixture;

std::optional<talvorn::DataExtent> walk(const Bytes& bytes) {
    return talvorn::find_sample_data(bytes.data(), bytes.size());
}

void expect_extent(const Bytes& file, uint64_t offset, uint64_t length) {
    auto extent = walk(file);
    ASSERT_TRUE(extent.has_value());
    EXPECT_EQ(extent->offset, offset);
    EXPECT_EQ(extent->length, length);
}

Bytes samples(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 3);
    return b;
}

TEST(HeaderWalker, RiffFindsTheDataChunkAfterOthers) {
    auto file = wav(2, 48000, 16, samples(400), {chunk("LIST", text("odd")), chunk("junk", Bytes(10, 0))});
    // 12 + fmt 24 + LIST 8+3+1 + junk 8+10 + data header 8
    expect_extent(file, 12 + 24 + 12 + 18 + 8, 400);
}

TEST(HeaderWalker, AnUnfinishedRecordingRunsToTheEndOfTheFile) {
    expect_extent(riff({chunk("fmt ", fmt_body(1, 8000, 16)), chunk_lying("data", samples(10), 0)}, 8), 44, 10);
    // With a RIFF size that was written, a data size of 0 means no samples.
    expect_extent(riff({chunk("fmt ", fmt_body(1, 8000, 16)), chunk_lying("data", samples(10), 0)}), 44, 0);
}

TEST(HeaderWalker, RiffExtensibleAndBigEndianRifx) {
    expect_extent(riff({chunk("fmt ", fmt_extensible_body(6, 48000, 24, 0x3F)), chunk("data", samples(36))}),
                  12 + 48 + 8, 36);
    Bytes rifx = riff({chunk("fmt ", fmt_body(1, 8000, 16)), chunk("data", samples(10))}, {}, "WAVE", "RIFX");
    // RIFX sizes are big-endian: rewrite the two chunk sizes.
    rifx[16] = 0;
    rifx[17] = 0;
    rifx[18] = 0;
    rifx[19] = 16;
    rifx[40] = 0;
    rifx[41] = 0;
    rifx[42] = 0;
    rifx[43] = 10;
    expect_extent(rifx, 44, 10);
}

TEST(HeaderWalker, SizesAreBoundedByTheFile) {
    // data claims more than there is: cut at the end of the file.
    expect_extent(riff({chunk("fmt ", fmt_body(1, 8000, 16)), chunk_lying("data", samples(10), 0xFFFFFFF0)}), 44, 10);
    // A chunk before data claims to run past the end: no data chunk is reachable.
    EXPECT_FALSE(walk(riff({chunk("fmt ", fmt_body(1, 8000, 16)), chunk_lying("LIST", Bytes(4, 0), 0x7FFFFFFF),
                            chunk("data", samples(10))}))
                     .has_value());
    // Truncated in the middle of a chunk header, and files shorter than any header.
    auto file = wav(1, 8000, 16, samples(10));
    file.resize(38);
    EXPECT_FALSE(walk(file).has_value());
    EXPECT_FALSE(walk(Bytes{}).has_value());
    EXPECT_FALSE(walk(text("RIFF")).has_value());
    EXPECT_FALSE(walk(text("not a sound file at all")).has_value());
}

TEST(HeaderWalker, Rf64AndBw64TakeTheDs64DataSize) {
    for (const char* id : {"RF64", "BW64"}) {
        auto file = rf64({chunk("ds64", ds64_body(0, 40, 20)), chunk("fmt ", fmt_body(1, 48000, 16)),
                          chunk_lying("data", samples(40), 0xFFFFFFFF)},
                         id);
        expect_extent(file, 12 + 36 + 24 + 8, 40);
    }
    // A ds64 size beyond the file is cut at the file's end.
    auto lying = rf64({chunk("ds64", ds64_body(0, 1ull << 40, 20)), chunk("fmt ", fmt_body(1, 48000, 16)),
                       chunk_lying("data", samples(40), 0xFFFFFFFF)});
    expect_extent(lying, 80, 40);
}

TEST(HeaderWalker, AiffAndAifcSkipTheSsndOffset) {
    auto aiff_file = aiff({chunk("COMM", comm_body(2, 5, 16, 44100)), chunk("SSND", ssnd_body(samples(20), 0))});
    expect_extent(aiff_file, 12 + 26 + 16, 20);
    auto aifc_file =
        aiff({chunk("FVER", be32(0xA2805140)), chunk("COMM", comm_aifc_body(2, 5, 16, 44100, "NONE", "not compressed")),
              chunk("SSND", ssnd_body(samples(20), 6))},
             {}, "AIFC");
    auto extent = walk(aifc_file);
    ASSERT_TRUE(extent);
    EXPECT_EQ(extent->length, 20u);
    EXPECT_TRUE(std::equal(aifc_file.begin() + static_cast<long>(extent->offset),
                           aifc_file.begin() + static_cast<long>(extent->offset + 20), samples(20).begin()));
    // An SSND offset larger than the chunk is refused.
    auto bad = aiff({chunk("COMM", comm_body(2, 5, 16, 44100)), chunk_lying("SSND", cat(be32(100), be32(0)), 8)});
    EXPECT_FALSE(walk(bad).has_value());
}

// The SSND offset may take every byte after its own eight (no samples left), and not one more.
struct SsndOffsetCase {
    const char* name;
    uint32_t offset;
    bool found;
};

class SsndOffset : public ::testing::TestWithParam<SsndOffsetCase> {};

TEST_P(SsndOffset, IsBoundedByTheChunk) {
    const SsndOffsetCase& c = GetParam();
    // SSND body: offset, block size, then 12 bytes; a chunk after it keeps the file going past its end.
    auto file =
        aiff({chunk("COMM", comm_body(2, 5, 16, 44100)), chunk("SSND", cat(be32(c.offset), be32(0), samples(12))),
              chunk("ANNO", text("after the sound data"))});
    if (!c.found) {
        EXPECT_FALSE(walk(file).has_value());
        return;
    }
    expect_extent(file, 12 + 26 + 16 + c.offset, 12 - c.offset);
}

INSTANTIATE_TEST_SUITE_P(Offsets, SsndOffset,
                         ::testing::Values(SsndOffsetCase{"None", 0, true}, SsndOffsetCase{"AllButOne", 11, true},
                                           SsndOffsetCase{"Everything", 12, true}, SsndOffsetCase{"OnePast", 13, false},
                                           SsndOffsetCase{"PastTheHeaderToo", 21, false}),
                         [](const ::testing::TestParamInfo<SsndOffsetCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

Bytes guid(const char* four, std::initializer_list<uint8_t> rest) {
    Bytes b = text(four);
    b.insert(b.end(), rest);
    return b;
}

Bytes w64_file(const Bytes& data, uint64_t declared_extra = 0) {
    Bytes riff_guid = guid("riff", {0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00});
    Bytes wave_guid = guid("wave", {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A});
    Bytes fmt_guid = guid("fmt ", {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A});
    Bytes data_guid = guid("data", {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A});
    Bytes fmt = fmt_body(1, 8000, 16);
    Bytes out = cat(riff_guid, le64(0), wave_guid, fmt_guid, le64(24 + fmt.size()), fmt);
    out.resize((out.size() + 7) / 8 * 8, 0);
    append(out, cat(data_guid, le64(24 + data.size() + declared_extra), data));
    return out;
}

TEST(HeaderWalker, Wave64UsesGuidsAnd64BitSizes) {
    // 40 + fmt chunk 24+16 = 80, data header 24.
    expect_extent(w64_file(samples(30)), 104, 30);
    expect_extent(w64_file(samples(30), 1000), 104, 30);
}

TEST(HeaderWalker, CafDataFollowsTheEditCount) {
    Bytes desc = cat(text("desc"), Bytes{0, 0, 0, 0, 0, 0, 0, 32}, Bytes(32, 0));
    Bytes file =
        cat(text("caff"), be16(1), be16(0), desc, text("data"), Bytes{0, 0, 0, 0, 0, 0, 0, 24}, be32(0), samples(20));
    expect_extent(file, 8 + 44 + 12 + 4, 20);
    // A size of -1 runs to the end of the file.
    Bytes open_ended = cat(text("caff"), be16(1), be16(0), desc, text("data"), Bytes(8, 0xFF), be32(0), samples(20));
    expect_extent(open_ended, 68, 20);
}

TEST(HeaderWalker, ImpossibleWave64AndCafSizesFindNoData) {
    // A Wave64 size smaller than the 24-byte header it counts.
    Bytes w64 = w64_file(samples(30));
    w64[80 + 16] = 20;
    EXPECT_FALSE(walk(w64).has_value());
    // A Wave64 chunk before the data that runs past the end of the file.
    Bytes w64_long = w64_file(samples(30));
    w64_long[40 + 16] = 0xF0;
    EXPECT_FALSE(walk(w64_long).has_value());

    Bytes desc = cat(text("desc"), Bytes{0, 0, 0, 0, 0, 0, 0, 32}, Bytes(32, 0));
    // CAF data too short for its edit count.
    EXPECT_FALSE(walk(cat(text("caff"), be16(1), be16(0), desc, text("data"), Bytes{0, 0, 0, 0, 0, 0, 0, 3},
                          Bytes(3, 0), samples(20)))
                     .has_value());
    // Only the data chunk may run to the end of the file.
    Bytes open_desc = cat(text("desc"), Bytes(8, 0xFF), Bytes(32, 0));
    EXPECT_FALSE(
        walk(cat(text("caff"), be16(1), be16(0), open_desc, text("data"), Bytes(8, 0xFF), be32(0), samples(20)))
            .has_value());
}

TEST(HeaderWalker, SunAuHeaderGivesOffsetAndSize) {
    Bytes file = cat(text(".snd"), be32(28), be32(10), be32(3), be32(8000), be32(1), Bytes(4, 0), samples(10));
    expect_extent(file, 28, 10);
    Bytes unknown_size = cat(text(".snd"), be32(24), be32(0xFFFFFFFF), be32(3), be32(8000), be32(1), samples(10));
    expect_extent(unknown_size, 24, 10);
}

TEST(HeaderWalker, ManyEmptyChunksEndTheWalk) {
    std::vector<Chunk> chunks;
    for (int i = 0; i < 120000; ++i) chunks.push_back(chunk("junk", {}));
    chunks.push_back(chunk("data", samples(4)));
    EXPECT_FALSE(walk(riff(chunks)).has_value());
}

}  // namespace

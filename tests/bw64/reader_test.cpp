// The reader on hand-built files: chunk walking, RF64 sizes, chna/axml, sample reads and refusals.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "bw64/error.h"
#include "bw64/reader.h"
#include "chunk_walk/ds64_chunk.h"
#include "chunk_builder.h"
#include "temp_dir.h"

using fixture::TempDir;

namespace {

using fixture::Bytes;
using fixture::chunk;

// Parses the bytes through a memory source, so most tests build their file without touching the
// disk.
bw64::Reader read_bytes(const Bytes& bytes) { return bw64::Reader(bw64::memory_source(bytes)); }

// Chunk ids in file order, duplicates included, so a test can compare the whole walk in one check.
std::vector<std::string> ids_of(const bw64::Reader& r) {
    std::vector<std::string> ids;
    for (const auto& h : r.chunks()) ids.push_back(bw64::id_text(h.id));
    return ids;
}

// Byte i is i * 7 + 1 cut to 8 bits, so neighbouring bytes differ and a shifted or misplaced
// sample shows in a comparison.
Bytes counting_bytes(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

// One 40-byte chna record.
Bytes audio_id(uint16_t track, const std::string& uid, const std::string& track_ref, const std::string& pack_ref) {
    // 2 bytes of track index, then the 12-, 14- and 11-character references and one zero byte make
    // 40 when the strings have those lengths; text() adds no terminator, as the 15-byte list below
    // shows.
    Bytes b = fixture::le16(track);
    fixture::append(b, fixture::text(uid));
    fixture::append(b, fixture::text(track_ref));
    fixture::append(b, fixture::text(pack_ref));
    b.push_back(0);
    return b;
}

TEST(Reader, WalksChunksBeforeAndAfterDataWithOddSizesAndDuplicates) {
    // 20 bytes: 2 bytes per sample, 2 channels, 5 frames, matching the 5 in fact.
    const Bytes samples = counting_bytes(std::size_t{2} * 2 * 5);  // 5 frames of 16-bit stereo
    const Bytes list1 = fixture::text("INFOfirst list!");          // 15 bytes: odd, padded
    const Bytes list2 = fixture::text("INFOsecond");
    Bytes file =
        fixture::riff({chunk("JUNK", Bytes(28, 0)), chunk("fmt ", fixture::fmt_body(2, 48000, 16)),
                       chunk("bext", counting_bytes(603)), chunk("fact", fixture::le32(5)), chunk("data", samples),
                       chunk("LIST", list1), chunk("LIST", list2), chunk("iXML", fixture::text("<x/>"))});
    auto r = read_bytes(file);

    EXPECT_EQ(ids_of(r), (std::vector<std::string>{"JUNK", "fmt ", "bext", "fact", "data", "LIST", "LIST", "iXML"}));
    EXPECT_EQ(r.channels(), 2);
    EXPECT_EQ(r.sample_rate(), 48000u);
    EXPECT_EQ(r.bits_per_sample(), 16);
    EXPECT_EQ(r.frame_count(), 5u);

    // Positions follow from the sizes, with one pad byte after each odd body.
    uint64_t pos = 12;
    for (const auto& h : r.chunks()) {
        EXPECT_EQ(h.position, pos) << bw64::id_text(h.id);
        // Each chunk is an 8-byte header, its body and a pad byte when the body is odd: list1's 15
        // bytes take 24.
        pos += 8 + h.size + (h.size & 1);
    }
    EXPECT_EQ(pos, file.size());
    // bext's odd size of 603 is reported without its pad byte.
    EXPECT_EQ(r.chunks()[2].size, 603u);

    // Bodies come back without the pad, byte for byte.
    EXPECT_EQ(r.read_chunk_data(r.chunks()[5]), list1);
    EXPECT_EQ(r.read_chunk_data(r.chunks()[6]), list2);
    EXPECT_FALSE(r.chna().has_value());
    EXPECT_FALSE(r.axml().has_value());
}

TEST(Reader, ReadsFramesSequentiallyInBlocks) {
    // 63 bytes: 3 channels of 3 bytes make 9 per frame.
    const Bytes samples = counting_bytes(std::size_t{3} * 3 * 7);  // 7 frames of 24-bit, 3 channels
    auto r = read_bytes(fixture::wav(3, 44100, 24, samples));
    ASSERT_EQ(r.frame_count(), 7u);
    Bytes got;
    std::vector<uint8_t> block(std::size_t{3} * 9 * 3);
    // Asking 3 frames at a time from 7 gives 3, 3, the last 1, then 0 once the data is used up.
    for (uint64_t expected : {3u, 3u, 1u, 0u}) {
        uint64_t n = r.read_pcm(block.data(), 3);
        EXPECT_EQ(n, expected);
        got.insert(got.end(), block.begin(), block.begin() + static_cast<long>(n * 9));
    }
    EXPECT_EQ(got, samples);
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(r.frame_position(), 7u);
}

TEST(Reader, IgnoresAPartialFrameAtTheEndOfData) {
    // 15 bytes at 4 per frame hold 3 whole frames; the 3 leftover bytes are not counted.
    auto r = read_bytes(fixture::wav(2, 48000, 16, counting_bytes(4 * 3 + 3)));
    EXPECT_EQ(r.frame_count(), 3u);
}

TEST(Reader, AcceptsExtensiblePcm) {
    // 6 channels of 3 bytes make 18 per frame, so 36 bytes are 2 frames.
    auto r = read_bytes(fixture::riff({chunk("fmt ", fixture::fmt_extensible_body(6, 48000, 24, 0x3F)),
                                       chunk("data", counting_bytes(std::size_t{6} * 3 * 2))}));
    EXPECT_EQ(r.channels(), 6);
    EXPECT_EQ(r.bits_per_sample(), 24);
    EXPECT_EQ(r.frame_count(), 2u);
}

TEST(Reader, ParsesChnaAndKeepsAxmlRaw) {
    // Two used records and a third of zeros: the reader keeps all three, and serialising gives the
    // chunk back unchanged.
    Bytes chna =
        fixture::cat(fixture::le16(2), fixture::le16(2), audio_id(1, "ATU_00000001", "AT_00031001_01", "AP_00031001"),
                     audio_id(2, "ATU_00000002", "AT_00031002_01", "AP_00031002"), Bytes(40, 0));  // an unused slot
    // 31 bytes, odd, so the axml chunk carries a pad byte that must not show in the xml.
    Bytes axml = fixture::text("<ebuCoreMain>odd</ebuCoreMain>!");
    auto r = read_bytes(fixture::riff({chunk("fmt ", fixture::fmt_body(2, 48000, 24)), chunk("chna", chna),
                                       chunk("data", counting_bytes(12)), chunk("axml", axml)}));
    ASSERT_TRUE(r.chna().has_value());
    EXPECT_EQ(r.chna()->num_tracks, 2);
    EXPECT_EQ(r.chna()->num_uids, 2);
    ASSERT_EQ(r.chna()->audio_ids.size(), 3u);
    EXPECT_EQ(r.chna()->audio_ids[1].track_index, 2);
    // The references are compared at their exact lengths of 12, 14 and 11 characters.
    EXPECT_EQ(std::string(r.chna()->audio_ids[1].uid.data(), 12), "ATU_00000002");
    EXPECT_EQ(std::string(r.chna()->audio_ids[1].track_ref.data(), 14), "AT_00031002_01");
    EXPECT_EQ(std::string(r.chna()->audio_ids[1].pack_ref.data(), 11), "AP_00031002");
    EXPECT_EQ(bw64::serialize_chna_chunk(*r.chna()), chna);
    ASSERT_TRUE(r.axml().has_value());
    EXPECT_EQ(r.axml()->xml, axml);
}

// Two tracks carrying three UIDs (track 2 holds two packs): counts that differ, so neither can be
// read or written in the other's place.
Bytes two_tracks_three_uids() {
    return fixture::cat(fixture::le16(2), fixture::le16(3),
                        audio_id(1, "ATU_00000001", "AT_00031001_01", "AP_00031001"),
                        audio_id(2, "ATU_00000002", "AT_00031002_01", "AP_00031002"),
                        audio_id(2, "ATU_00000003", "AT_00031003_01", "AP_00031003"));
}

TEST(Reader, KeepsTrackAndUidCountsApart) {
    const Bytes chna = two_tracks_three_uids();
    auto r = read_bytes(fixture::riff(
        {chunk("fmt ", fixture::fmt_body(2, 48000, 24)), chunk("chna", chna), chunk("data", counting_bytes(12))}));
    ASSERT_TRUE(r.chna().has_value());
    EXPECT_EQ(r.chna()->num_tracks, 2);
    EXPECT_EQ(r.chna()->num_uids, 3);
    // The round trip shows neither count is written from the other.
    EXPECT_EQ(bw64::serialize_chna_chunk(*r.chna()), chna);
}

TEST(Reader, TheFirstChnaWins) {
    const Bytes first = two_tracks_three_uids();
    const Bytes second =
        fixture::cat(fixture::le16(1), fixture::le16(1), audio_id(1, "ATU_00000009", "AT_00031009_01", "AP_00031009"));
    auto r = read_bytes(fixture::riff({chunk("fmt ", fixture::fmt_body(2, 48000, 24)), chunk("chna", first),
                                       chunk("data", counting_bytes(12)), chunk("chna", second)}));
    // Both chna chunks stay in the walk, but only the first, before data, is parsed.
    EXPECT_EQ(ids_of(r), (std::vector<std::string>{"fmt ", "chna", "data", "chna"}));
    ASSERT_TRUE(r.chna().has_value());
    EXPECT_EQ(bw64::serialize_chna_chunk(*r.chna()), first);
}

// Run once for each 64-bit form id.
class Rf64Forms : public testing::TestWithParam<const char*> {};

TEST_P(Rf64Forms, TakesDataAndTableSizesFromDs64) {
    const Bytes samples = counting_bytes(std::size_t{2} * 2 * 4);
    const Bytes axml = fixture::text("<adm/>");
    // Both data and axml claim 0xFFFFFFFF in their headers; their real sizes come only from the
    // ds64, which holds the data size itself and axml's in its table.
    Bytes file = fixture::rf64(
        {chunk("ds64", fixture::ds64_body(0, samples.size(), 4, {{"axml", axml.size()}})),
         chunk("fmt ", fixture::fmt_body(2, 48000, 16)), fixture::chunk_lying("data", samples, 0xFFFFFFFFu),
         fixture::chunk_lying("axml", axml, 0xFFFFFFFFu)},
        GetParam());
    auto r = read_bytes(file);
    EXPECT_EQ(ids_of(r), (std::vector<std::string>{"ds64", "fmt ", "data", "axml"}));
    EXPECT_EQ(r.frame_count(), 4u);
    EXPECT_EQ(r.chunks()[2].size, samples.size());
    ASSERT_TRUE(r.axml().has_value());
    EXPECT_EQ(r.axml()->xml, axml);
    Bytes got(samples.size());
    // Asking 10 frames gives only the 4 that the ds64 size holds.
    EXPECT_EQ(r.read_pcm(got.data(), 10), 4u);
    EXPECT_EQ(got, samples);
}

// Names each instance by its form id.
INSTANTIATE_TEST_SUITE_P(Ids, Rf64Forms, testing::Values("RF64", "BW64"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                             return std::string(param_info.param);
                         });

// A hostile master: n chunks after data, each sized 0xFFFFFFFF, take their sizes from a ds64 table
// that gives each its entry at the far end from its place in the file, then a second, lying entry
// for each id. A walk along the table for every chunk would compare ids about n * n / 2 times.
TEST(Reader, SizesManyChunksFromALongDs64TableInNLogNComparisons) {
    constexpr std::size_t kChunks = 2048;
    // Ids run "c000" to "c7FF": four characters, with the NUL that snprintf adds left out.
    const auto id_of = [](std::size_t i) {
        char id[5];
        std::snprintf(id, sizeof id, "c%03zX", i);
        return std::string(id, 4);
    };
    const auto size_of = [](std::size_t i) -> uint64_t { return i % 3; };  // odd sizes take a pad byte
    std::vector<fixture::Ds64Entry> table;
    // The true entries go in reverse, so chunk i's entry sits at the table's far end from its
    // place in the file.
    for (std::size_t i = kChunks; i-- > 0;) table.push_back({id_of(i), size_of(i)});
    // The second entries add 100 to each size; the sizes checked below show that the first entry
    // for an id wins.
    for (std::size_t i = 0; i < kChunks; ++i) table.push_back({id_of(i), size_of(i) + 100});
    const Bytes samples = counting_bytes(std::size_t{2} * 2 * 4);
    std::vector<fixture::Chunk> chunks{chunk("ds64", fixture::ds64_body(0, samples.size(), 4, table)),
                                       chunk("fmt ", fixture::fmt_body(2, 48000, 16)),
                                       fixture::chunk_lying("data", samples, 0xFFFFFFFFu)};
    std::vector<std::string> ids{"ds64", "fmt ", "data"};
    for (std::size_t i = 0; i < kChunks; ++i) {
        chunks.push_back(fixture::chunk_lying(id_of(i), counting_bytes(size_of(i)), 0xFFFFFFFFu));
        ids.push_back(id_of(i));
    }
    const Bytes file = fixture::rf64(chunks, "BW64");

    // Read as a difference, so comparisons made before this test are left out.
    const uint64_t before = chunk_walk::ds64_id_comparisons();
    auto r = read_bytes(file);
    const uint64_t compared = chunk_walk::ds64_id_comparisons() - before;

    ASSERT_EQ(ids_of(r), ids);
    for (std::size_t i = 0; i < kChunks; ++i) ASSERT_EQ(r.chunks()[3 + i].size, size_of(i)) << id_of(i);
    EXPECT_EQ(r.frame_count(), 4u);
    // The table sorted once and one binary search per chunk: at most twice (entries + chunks) * log2(entries).
    const uint64_t log_entries = std::bit_width(table.size());
    EXPECT_LE(compared, 2 * (table.size() + kChunks) * log_entries);
}

TEST(Reader, IgnoresBytesAfterTheDeclaredRiffEnd) {
    // The 11 added bytes lie past the declared RIFF size and begin with control bytes, so they
    // form no chunk and the walk ends at data.
    Bytes file = fixture::wav(1, 48000, 16, counting_bytes(4));
    file.insert(file.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    auto r = read_bytes(file);
    EXPECT_EQ(ids_of(r), (std::vector<std::string>{"fmt ", "data"}));
}

// A chna of n tracks, one 40-byte record each.
Bytes chna_with(uint16_t n) {
    // Tracks and UIDs are both n, and track t's references are numbered from t in hex.
    Bytes b = fixture::cat(fixture::le16(n), fixture::le16(n));
    for (uint16_t t = 1; t <= n; ++t) {
        // Each buffer holds its reference's 12, 14 or 11 characters plus snprintf's NUL.
        char uid[13], track[15], pack[12];
        std::snprintf(uid, sizeof uid, "ATU_%08X", t);
        std::snprintf(track, sizeof track, "AT_%08X_01", 0x00031000u + t);
        std::snprintf(pack, sizeof pack, "AP_%08X", 0x00031000u + t);
        fixture::append(b, audio_id(t, uid, track, pack));
    }
    return b;
}

// As written by tools that append chunks without updating the RIFF size: the size covers fmt and
// an odd data chunk (75 bytes), and a chna of 79 tracks follows the pad byte at offset 84.
Bytes appended_chna_master() {
    // 75 is 4 for the form type, 24 for fmt (8 + 16) and 47 for data (8 + 39), so chna lies
    // outside it, at 12 + 24 + 47 + 1 pad = 84.
    return fixture::riff({chunk("fmt ", fixture::fmt_body(1, 48000, 24)), chunk("data", counting_bytes(39)),
                          chunk("chna", chna_with(79))},
                         75u);
}

TEST(Reader, FindsChunksAppendedAfterTheDeclaredRiffEnd) {
    auto r = read_bytes(appended_chna_master());
    EXPECT_EQ(ids_of(r), (std::vector<std::string>{"fmt ", "data", "chna"}));
    EXPECT_EQ(r.chunks()[2].position, 84u);
    // 3164 bytes: 4 for the two counts and 79 records of 40.
    EXPECT_EQ(r.chunks()[2].size, 4u + 79u * 40u);
    ASSERT_TRUE(r.chna());
    EXPECT_EQ(r.chna()->num_uids, 79);
    // Record 78 is track 79, written 0x4F in the uid.
    EXPECT_EQ(std::string(r.chna()->audio_ids[78].uid.data(), 12), "ATU_0000004F");
    // 39 bytes of 24-bit mono are 13 frames.
    EXPECT_EQ(r.frame_count(), 13u);
}

// After the declared end the walk stops at the first bytes that do not form a chunk, keeping the
// chunks before them.
TEST(Reader, StopsQuietlyAtBytesAfterTheEndThatAreNoChunk) {
    struct Tail {
        const char* name;
        Bytes bytes;
    };
    // Each tail breaks a chunk differently: too short for a header, an id with a control byte or a
    // NUL, a size past the file, or all zeros.
    const Tail tails[] = {
        {"SevenBytes", Bytes(7, 'x')},
        {"IdWithAControlByte", fixture::cat(fixture::text("ab\ncd"), fixture::le32(2), Bytes(2, 0))},
        {"IdWithANul", fixture::cat(Bytes{'a', 0, 'c', 'd'}, fixture::le32(0))},
        {"SizePastTheFile", fixture::cat(fixture::text("LIST"), fixture::le32(100), Bytes(20, 1))},
        {"Zeros", Bytes(64, 0)},
    };
    for (const auto& tail : tails) {
        SCOPED_TRACE(tail.name);
        Bytes file = appended_chna_master();
        // A well-formed iXML of 3 bytes and its pad byte, so the walk is already past the declared
        // end when it meets the tail.
        fixture::append(file, fixture::cat(fixture::text("iXML"), fixture::le32(3), fixture::text("<a/"), Bytes{0}));
        fixture::append(file, tail.bytes);
        auto r = read_bytes(file);
        EXPECT_EQ(ids_of(r), (std::vector<std::string>{"fmt ", "data", "chna", "iXML"}));
    }
}

// A NUL in an id would cut the message short where it is printed.
TEST(Reader, MessagesShowUnprintableIdBytesEscaped) {
    Bytes file = fixture::riff({chunk("fmt ", fixture::fmt_body(1, 48000, 16)), chunk("data", counting_bytes(4))});
    fixture::append(file, fixture::cat(Bytes{0, 'a', 0xFF, '\\'}, fixture::le32(1000)));
    // The appended header sits at 48 (0x30), and the higher size bytes are already zero for a file
    // this small, so setting byte 4 alone stretches the declared form over it; inside the form the
    // broken chunk is an error, not a quiet stop.
    file[4] = static_cast<uint8_t>(file.size() - 8);  // the broken chunk lies inside the declared form
    try {
        read_bytes(file);
        ADD_FAILURE() << "no error";
    } catch (const bw64::Error& e) {
        // NUL and 0xFF are printed as hex escapes, and the backslash too, as \x5C.
        EXPECT_EQ(std::string(e.what()), "chunk \"\\x00a\\xFF\\x5C\" at 0x30 runs past the end of the file");
    }
}

TEST(Reader, ToleratesARiffSizeBeyondTheFile) {
    Bytes file =
        fixture::riff({chunk("fmt ", fixture::fmt_body(1, 48000, 16)), chunk("data", counting_bytes(4))}, 0x7FFFFFF0u);
    auto r = read_bytes(file);
    EXPECT_EQ(r.frame_count(), 2u);
}

struct Refusal {
    const char* name;
    Bytes file;
    const char* message;
};

std::vector<Refusal> refusals() {
    using namespace fixture;
    const Bytes four_frames = counting_bytes(16);
    // Each case holds a name, the file and a fragment of the message it must raise: BlockAlign
    // declares 6 where 2 channels of 16 bits need 4, HugeChunk's bext lies inside the declared
    // form so its size is an error, and ChnaTooManyIds declares 2 uids with one record.
    return {
        {"Empty", {}, "too short"},
        {"NotRiff", cat(text("RIFX"), le32(4), text("WAVE")), "not a RIFF"},
        {"NotWave", riff({chunk("fmt ", fmt_body(2, 48000, 16))}, {}, "AVI "), "not a WAVE"},
        {"ChunkPastEnd", riff({chunk("fmt ", fmt_body(2, 48000, 16)), chunk_lying("data", four_frames, 17)}),
         "runs past the end"},
        {"HugeChunk", riff({chunk_lying("bext", {}, 0xFFFFFFF0u), chunk("fmt ", fmt_body(2, 48000, 16))}),
         "runs past the end"},
        {"ZeroChannels", riff({chunk("fmt ", fmt_body(0, 48000, 16)), chunk("data", four_frames)}), "zero channels"},
        {"ZeroRate", riff({chunk("fmt ", fmt_body(2, 0, 16)), chunk("data", four_frames)}), "sample rate of zero"},
        {"BlockAlign",
         riff({chunk("fmt ", cat(le16(1), le16(2), le32(48000), le32(192000), le16(6), le16(16))),
               chunk("data", four_frames)}),
         "block align"},
        {"MissingFmt", riff({chunk("data", four_frames)}), "missing fmt"},
        {"MissingData", riff({chunk("fmt ", fmt_body(2, 48000, 16))}), "missing data"},
        {"ShortFmt", riff({chunk("fmt ", Bytes(14, 1)), chunk("data", four_frames)}), "shorter than 16"},
        {"Float", riff({chunk("fmt ", fmt_body(2, 48000, 32, 3)), chunk("data", four_frames)}), "format tag: 3"},
        {"ExtensibleFloat",
         riff({chunk("fmt ", fmt_extensible_body(2, 48000, 32, 3, true)), chunk("data", four_frames)}),
         "not integer PCM"},
        {"EightBit", riff({chunk("fmt ", fmt_body(2, 48000, 8)), chunk("data", four_frames)}),
         "unsupported number of bits: 8"},
        {"TwentyBit", riff({chunk("fmt ", fmt_body(2, 48000, 20)), chunk("data", four_frames)}),
         "unsupported number of bits: 20"},
        {"Rf64WithoutDs64", rf64({chunk("fmt ", fmt_body(2, 48000, 16)), chunk("data", four_frames)}),
         "does not start with a ds64"},
        {"Ds64Short", rf64({chunk("ds64", Bytes(20, 0)), chunk("fmt ", fmt_body(2, 48000, 16))}), "shorter than 28"},
        {"Ds64DataPastEnd",
         rf64({chunk("ds64", ds64_body(0, 1ull << 40, 4)), chunk("fmt ", fmt_body(2, 48000, 16)),
               chunk_lying("data", four_frames, 0xFFFFFFFFu)}),
         "runs past the end"},
        {"ChnaBadSize",
         riff({chunk("fmt ", fmt_body(2, 48000, 16)), chunk("chna", Bytes(10, 0)), chunk("data", four_frames)}),
         "chna chunk size"},
        {"ChnaTooManyIds",
         riff({chunk("fmt ", fmt_body(2, 48000, 16)), chunk("chna", cat(le16(1), le16(2), Bytes(40, 0))),
               chunk("data", four_frames)}),
         "more audio ids"},
    };
}

TEST(Reader, RefusesBrokenAndUnsupportedFiles) {
    // Every case must throw bw64::Error; returning normally is a failure of its own.
    for (const auto& c : refusals()) {
        try {
            read_bytes(c.file);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const bw64::Error& e) {
            // Only a fragment is matched, so the wording around it may change without breaking the
            // test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(Reader, RefusesADs64TableThatRunsPastItsChunk) {
    using namespace fixture;
    // The ds64 body holds three 64-bit sizes, then at byte 24 the table length, then the table.
    Bytes body = ds64_body(0, 16, 4);
    body[24] = 3;  // three table entries declared, none present
    try {
        read_bytes(rf64({chunk("ds64", body), chunk("fmt ", fmt_body(2, 48000, 16))}));
        ADD_FAILURE() << "no error";
    } catch (const bw64::Error& e) {
        EXPECT_NE(std::string(e.what()).find("ds64 table"), std::string::npos) << e.what();
    }
}

TEST(Reader, NamesTheMissingFile) {
    TempDir dir;
    try {
        // The message must name the path, so it says which file could not be opened.
        bw64::Reader r(dir.file("absent.wav"));
        ADD_FAILURE() << "no error";
    } catch (const bw64::Error& e) {
        EXPECT_NE(std::string(e.what()).find("absent.wav"), std::string::npos) << e.what();
    }
}

TEST(Reader, RefusesADirectory) {
    TempDir dir;
    // Opening a directory must throw bw64::Error.
    EXPECT_THROW(bw64::Reader r(dir.path().string()), bw64::Error);
}

// A FIFO with no writer would block an ordinary open for ever.
TEST(Reader, RefusesAFifoAtOnce) {
    TempDir dir;
    const std::string path = dir.file("pipe.wav");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ::alarm(20);  // a blocking open ends the test program instead of hanging it
    try {
        // The exact message shows the open was refused by the file type, without waiting for a
        // writer.
        bw64::Reader r(path);
        ADD_FAILURE() << "no error";
    } catch (const bw64::Error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open \"" + path + "\": not a regular file");
    }
    ::alarm(0);
}

TEST(Reader, ReportsFewerFramesWhenTheFileShrinksAfterOpening) {
    TempDir dir;
    const std::string path = dir.file("shrinks.wav");
    // 100 frames of 16-bit stereo, 400 bytes, after a 44-byte header.
    fixture::write_file(path, fixture::wav(2, 48000, 16, counting_bytes(std::size_t{4} * 100)));
    bw64::Reader r(path);
    // The frame count is taken at opening and stays 100 after the file shrinks.
    ASSERT_EQ(r.frame_count(), 100u);
    ASSERT_EQ(::truncate(path.c_str(), 44 + 4 * 30 + 2), 0);  // 30 frames and half of one remain
    std::vector<uint8_t> block(std::size_t{4} * 64);
    // Only 30 whole frames remain, and the half frame after them is not returned.
    EXPECT_EQ(r.read_pcm(block.data(), 64), 30u);
    EXPECT_EQ(r.frame_position(), 30u);
    // at_end stays false, since 30 is short of the 100 counted at opening, yet the next read gives
    // nothing.
    EXPECT_FALSE(r.at_end());
    EXPECT_EQ(r.read_pcm(block.data(), 64), 0u);
}

}  // namespace

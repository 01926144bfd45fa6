// Chunk carrying: every metadata chunk of the master lands after the output's data chunk, in the
// master's order, byte for byte, each read from its own position, with one log line each.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mux_fixture.h"
#include "norvelle/norvelle.h"

namespace {

using namespace mux_test;
using fixture::chunk;

// One top-level chunk: its id, the file offset of its 8-byte header, its declared size and its
// body.
struct Found {
    std::string id;
    uint64_t position;
    uint32_t size;
    Bytes body;
};

// Walks the top-level chunks of a RIFF/RF64 byte image (32-bit sizes, as our fixtures hold).
std::vector<Found> walk(const Bytes& file) {
    std::vector<Found> found;
    // Skips the 12-byte RIFF/RF64 header that precedes the first chunk.
    std::size_t pos = 12;
    while (pos + 8 <= file.size()) {
        Found f;
        f.id = fixture::id_at(file, pos);
        f.position = pos;
        f.size = static_cast<uint32_t>(fixture::get_le(&file[pos + 4], 4));
        // A 0xFFFFFFFF size is read as length 0, so the walk goes on to the next header. A data
        // chunk with that size ends the walk, since its length is known only from ds64.
        std::size_t length = f.size == 0xFFFFFFFFu ? 0 : f.size;
        if (f.id == "data" && f.size == 0xFFFFFFFFu) break;
        f.body = fixture::slice(file, pos + 8, length);
        found.push_back(f);
        // An odd length is followed by one pad byte: a 3-byte body moves pos on by 8 + 3 + 1 = 12.
        pos += 8 + length + (length & 1);
    }
    return found;
}

// Chunks after the first data chunk, in file order. The data chunk itself is not included.
std::vector<Found> after_data(const std::vector<Found>& chunks) {
    std::vector<Found> after;
    bool seen = false;
    for (const auto& c : chunks) {
        if (seen) after.push_back(c);
        seen = seen || c.id == "data";
    }
    return after;
}

// Line shaped as the muxer logs it: id, header offset and declared size in upper-case hex of at
// least four digits. For example, a 603-byte bext at offset 72 gives "bext:0x0048->0x025B".
std::string chunk_line(const Found& c) {
    char line[64];
    std::snprintf(line, sizeof line, "%s:0x%04llX->0x%04llX\r\n", c.id.c_str(),
                  static_cast<unsigned long long>(c.position), static_cast<unsigned long long>(c.size));
    return line;
}

// Deterministic bytes that vary along the body and with the seed.
Bytes body_of(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 13 + seed);
    return b;
}

// Two tracks and three UIDs (track 2 carries two), so the two counts cannot stand in for each other,
// then an unused slot.
Bytes chna_body() {
    // Each of the three records is a 2-byte track index (1, 2, 2), 37 characters of text and a
    // NUL, 40 bytes in all. The whole body is 4 + 3*40 + 40 = 164 bytes.
    Bytes b = fixture::cat(fixture::le16(2), fixture::le16(3));
    for (int t = 1; t <= 3; ++t) {
        fixture::append(b, fixture::le16(static_cast<uint16_t>(t < 3 ? t : 2)));
        fixture::append(
            b, fixture::text("ATU_0000000" + std::to_string(t) + "AT_00031001_0" + std::to_string(t) + "AP_00031001"));
        b.push_back(0);
    }
    fixture::append(b, Bytes(40, 0));
    return b;
}

// Metadata sits both before and after data, with a lowercase junk between two LIST chunks. JUNK,
// junk, fmt, fact and data are left out of what must be carried, and six chunks remain.
TEST(ChunkCarrying, CarriesEveryMetadataChunkInOrderByteForByte) {
    TempDir dir;
    const Bytes samples = pcm(40, 4, 24, 2);
    const Bytes master = fixture::riff({
        chunk("JUNK", Bytes(28, 0)),
        chunk("fmt ", fixture::fmt_body(4, 48000, 24)),
        chunk("bext", body_of(603, 1)),
        chunk("chna", chna_body()),
        chunk("fact", fixture::le32(40)),
        chunk("data", samples),
        chunk("axml", fixture::text("<?xml version=\"1.0\"?><ebuCoreMain>odd</ebuCoreMain>")),
        chunk("iXML", fixture::text("<BWFXML/>")),
        chunk("LIST", fixture::cat(fixture::text("INFOISFT"), fixture::le32(5), fixture::text("first"))),
        chunk("junk", Bytes(3, 0)),
        chunk("LIST", fixture::cat(fixture::text("INFOICMT"), fixture::le32(6), fixture::text("second"))),
    });
    fixture::write_file(dir.file("master.wav"), master);
    fixture::write_file(dir.file("in.wav"), fixture::wav(2, 48000, 24, pcm(40, 2, 24, 1)));
    LogCapture log;
    ASSERT_EQ(vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), dir.file("out.wav").c_str(), 0),
              MuxDone)
        << log.all();

    std::vector<Found> carried;
    // The chunks expected to be carried, taken from the master in its own order. Their offsets
    // feed the expected log lines.
    for (const auto& c : walk(master))
        if (c.id != "JUNK" && c.id != "junk" && c.id != "fmt " && c.id != "fact" && c.id != "data")
            carried.push_back(c);
    ASSERT_EQ(carried.size(), 6u);

    const Bytes output = fixture::read_file(dir.file("out.wav"));
    const std::vector<Found> out_chunks = walk(output);
    std::vector<std::string> ids;
    for (const auto& c : out_chunks) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"JUNK", "fmt ", "data", "bext", "chna", "axml", "iXML", "LIST", "LIST"}));
    const auto after = after_data(out_chunks);
    ASSERT_EQ(after.size(), carried.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].id, carried[i].id);
        EXPECT_EQ(after[i].body, carried[i].body) << carried[i].id << " #" << i;
    }
    // Odd-sized bodies (a 603-byte bext, for one) still leave the output at an even length.
    EXPECT_EQ(output.size() % 2, 0u);

    // The lines sit between "Chunks:" and the totals, in the master's order.
    std::vector<std::string> expected = {"\nChunks:\r\n"};
    for (const auto& c : carried) expected.push_back(chunk_line(c));
    expected.insert(expected.end(), {"\r\n", "Total frames: 40\r\n", "Done...\r\n"});
    ASSERT_GE(log.lines.size(), expected.size());
    // Compares only the last lines of the log, since earlier lines come from other stages of the
    // mux.
    EXPECT_EQ(std::vector<std::string>(log.lines.end() - static_cast<long>(expected.size()), log.lines.end()),
              expected);
    // bext starts at 12 + (8 + 28) + (8 + 16) = 72 = 0x48, and 603 = 0x25B.
    EXPECT_EQ(expected[1], "bext:0x0048->0x025B\r\n");
}

// The axml after data declares 0xFFFFFFFF, and its real size comes from its ds64 table entry. Both
// axml chunks must be carried in file order, each from its own offset, along with both identical
// chna chunks. ds64 is neither carried nor logged.
TEST(ChunkCarrying, AnRf64MasterGivesUpItsDs64AndEachDuplicateFromItsOwnPlace) {
    TempDir dir;
    const Bytes samples = pcm(20, 2, 16, 2);
    const Bytes first_axml = fixture::text("<first/>");
    const Bytes second_axml = fixture::text("<second document/>");
    const Bytes master = fixture::rf64(
        {chunk("ds64", fixture::ds64_body(0, samples.size(), 20, {{"axml", first_axml.size()}})),
         chunk("fmt ", fixture::fmt_extensible_body(2, 48000, 16, 3)), chunk("axml", second_axml),
         fixture::chunk_lying("data", samples, 0xFFFFFFFFu), fixture::chunk_lying("axml", first_axml, 0xFFFFFFFFu),
         chunk("chna", chna_body()), chunk("chna", chna_body())},
        "BW64");
    fixture::write_file(dir.file("master.wav"), master);
    fixture::write_file(dir.file("in.wav"), fixture::wav(1, 48000, 16, pcm(20, 1, 16, 1)));
    LogCapture log;
    ASSERT_EQ(vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), dir.file("out.wav").c_str(), 0),
              MuxDone)
        << log.all();

    const auto after = after_data(walk(fixture::read_file(dir.file("out.wav"))));
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0].id, "axml");
    EXPECT_EQ(after[0].body, second_axml);
    EXPECT_EQ(after[1].id, "axml");
    EXPECT_EQ(after[1].body, first_axml);
    EXPECT_EQ(after[1].size, first_axml.size());
    EXPECT_EQ(after[2].body, chna_body());
    EXPECT_EQ(after[3].body, chna_body());

    // The size that stood in the ds64 table is the one logged.
    const std::size_t data_at = 12 + (8 + 28 + 12) + (8 + 40) + 8 + second_axml.size();
    char line[64];
    // The second axml follows data's 80 even-length sample bytes. Its logged size is the ds64
    // figure, not 0xFFFFFFFF.
    std::snprintf(line, sizeof line, "axml:0x%04zX->0x%04zX\r\n", data_at + 8 + samples.size(), first_axml.size());
    EXPECT_TRUE(log.contains(line)) << log.all();
    EXPECT_FALSE(log.all().find("ds64:") != std::string::npos);
}

// With nothing to carry, the log still prints the "Chunks:" heading, then a blank line and the
// totals, and no chunk follows data.
TEST(ChunkCarrying, AMasterWithoutMetadataWritesOnlyTheHeading) {
    TempDir dir;
    fixture::write_file(dir.file("master.wav"), fixture::wav(2, 48000, 16, pcm(10, 2, 16, 2)));
    fixture::write_file(dir.file("in.wav"), fixture::wav(2, 48000, 16, pcm(10, 2, 16, 1)));
    LogCapture log;
    ASSERT_EQ(vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), dir.file("out.wav").c_str(), 0),
              MuxDone);
    const std::vector<std::string> tail = {"\nChunks:\r\n", "\r\n", "Total frames: 10\r\n", "Done...\r\n"};
    EXPECT_EQ(std::vector<std::string>(log.lines.end() - 4, log.lines.end()), tail);
    EXPECT_TRUE(after_data(walk(fixture::read_file(dir.file("out.wav")))).empty());
}

// Tools that append chunks without updating the RIFF size leave them after the declared end: here
// the size covers fmt and an odd data chunk (75 bytes) and a chna of 79 tracks follows at 84.
TEST(ChunkCarrying, ChunksAfterTheDeclaredRiffEndAreCarried) {
    TempDir dir;
    const Bytes chna = chna_with(79);
    const Bytes master = fixture::riff(
        {chunk("fmt ", fixture::fmt_body(1, 48000, 24)), chunk("data", pcm(13, 1, 24, 2)), chunk("chna", chna)}, 75u);
    fixture::write_file(dir.file("master.wav"), master);
    // First confirms that libsndfile itself finds the chna lying beyond the declared RIFF end.
    ASSERT_EQ(chunk_via_libsndfile(dir.file("master.wav"), "chna"), chna) << "libsndfile sees the appended chna";
    fixture::write_file(dir.file("in.wav"), fixture::wav(1, 48000, 24, pcm(13, 1, 24, 1)));
    LogCapture log;
    ASSERT_EQ(vzk_mux_adm(dir.file("master.wav").c_str(), dir.file("in.wav").c_str(), dir.file("out.wav").c_str(), 0),
              MuxDone)
        << log.all();
    EXPECT_TRUE(log.contains("chna:0x0054->0x0C5C\r\n")) << log.all();
    const auto after = after_data(walk(fixture::read_file(dir.file("out.wav"))));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, "chna");
    EXPECT_EQ(after[0].body, chna);
    // The carried chna must also be readable through libsndfile in the output.
    EXPECT_EQ(chunk_via_libsndfile(dir.file("out.wav"), "chna"), chna);
}

}  // namespace

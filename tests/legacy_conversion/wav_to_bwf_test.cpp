/*
 * Tests ConvertWAV2BWF end to end. Each test writes an input WAV into a temporary folder, converts
 * it to a second file there and parses the result strictly as RIFF. One test instead drives
 * scan_wave and write_wave_as_bwf on memory streams so that output write and seek failures can be
 * injected at chosen points. As the assertions expect, the result is 2 when the input's own bext
 * was moved, 1 when a new bext was stamped in, and 0 on refusal, with no output file left behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "byte_stream.h"
#include "legacy_conversion/exports.h"
#include "legacy_test_support.h"
#include "wave_scan.h"
#include "wave_to_bwf.h"

using namespace fixture;
using namespace legacy_test;
using legacy_conversion::MemoryStream;

namespace {

// result is always overwritten by convert, and out stays empty when the converter left no out.wav,
// so refusal tests can check both.
struct BwfResult {
    int32_t result = -1;
    Bytes out;
};

// Input and output paths are fixed as in.wav and out.wav inside `dir`, so a test can list the
// folder afterwards to see what the converter created.
BwfResult convert(const fixture::TempDir& dir, const Bytes& input) {
    write_file(dir / "in.wav", input);
    BwfResult r;
    r.result = ConvertWAV2BWF((dir / "in.wav").c_str(), (dir / "out.wav").c_str());
    if (std::filesystem::exists(dir / "out.wav")) r.out = read_file(dir / "out.wav");
    return r;
}

}  // namespace

// The bext sits after fmt and iXML in the input. It must come out first, with every other chunk
// kept in its original order and byte for byte.
TEST(ConvertWAV2BWF, MovesTheInputBextInFrontOfFmt) {
    fixture::TempDir dir;
    const Bytes data = interleaved(20, 2, 2);
    const auto r = convert(dir, riff({chunk("fmt ", fmt_body(2, 48000, 16)), chunk("iXML", text("<xml/>")),
                                      chunk("bext", Bytes(602, 0x33)), chunk("data", data)}));
    ASSERT_EQ(r.result, 2);
    const auto chunks = parse_strict_riff(r.out);
    ASSERT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "iXML", "data"}));
    // A 602-byte bext comes out at 604 bytes: its own bytes fill 0..601 (byte 601 is still 0x33)
    // and the extension is zero-filled (byte 602 is 0).
    EXPECT_EQ(chunks[0].size, 604u);
    EXPECT_EQ(chunks[0].body[601], 0x33);
    EXPECT_EQ(chunks[0].body[602], 0);
    EXPECT_EQ(chunks[1].body, fmt_body(2, 48000, 16));
    EXPECT_EQ(chunks[2].body, text("<xml/>"));
    EXPECT_EQ(chunks[3].body, data);
}

// With no bext in the input, a 604-byte one is created in front of fmt, whose originator reference
// starts with a fixed 17-character tag.
TEST(ConvertWAV2BWF, StampsWhenTheInputHasNone) {
    fixture::TempDir dir;
    const auto r = convert(dir, wav(1, 44100, 16, interleaved(5, 1, 2)));
    ASSERT_EQ(r.result, 1);
    const auto chunks = parse_strict_riff(r.out);
    ASSERT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "data"}));
    EXPECT_EQ(chunks[0].size, 604u);
    EXPECT_EQ(originator_reference(chunks[0].body).substr(0, 17), "VZKCONVRTSPLITWAV");
}

// The chunk sizes 3, 605 and 7 are odd, so parse_strict_riff accepting the output shows that pad
// bytes follow them. A bext already longer than 604 bytes keeps its size, and a JUNK ahead of fmt
// stays ahead of the inserted bext.
TEST(ConvertWAV2BWF, OddSizesArePadded) {
    fixture::TempDir dir;
    const auto r = convert(dir, riff({chunk("JUNK", Bytes{1, 2, 3}), chunk("fmt ", fmt_body(1, 8000, 8)),
                                      chunk("data", interleaved(7, 1, 1)), chunk("bext", Bytes(605, 9))}));
    ASSERT_EQ(r.result, 2);
    const auto chunks = parse_strict_riff(r.out);
    ASSERT_EQ(ids(chunks), (std::vector<std::string>{"JUNK", "bext", "fmt ", "data"}));
    EXPECT_EQ(chunks[0].size, 3u);
    EXPECT_EQ(chunks[1].size, 605u);
    EXPECT_EQ(chunks[3].size, 7u);
    EXPECT_EQ(chunks[3].body, interleaved(7, 1, 1));
}

TEST(ConvertWAV2BWF, CopiesTheWholeDataChunk) {
    struct Case {
        uint16_t bits;
        size_t bytes;
    };
    // Sizes that are not whole samples, and sizes across the 131,072-byte copy pieces.
    for (const Case& c : std::vector<Case>{{16, 5}, {24, 262144 * 3 + 2}, {12, 131072 * 2 + 1}, {64, 8 * 3 + 7}}) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits " + std::to_string(c.bytes));
        fixture::TempDir dir;
        Bytes data(c.bytes);
        // The pattern changes with both the byte index and its 512-byte run, so a piece copied to
        // the wrong offset would not compare equal.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
        // A LIST chunk follows data, so the copy must stop exactly at data's declared end rather
        // than run on to the end of the file.
        const auto r = convert(dir, wav(1, 48000, c.bits, data, {}, {chunk("LIST", text("tail"))}));
        ASSERT_EQ(r.result, 1);
        const auto chunks = parse_strict_riff(r.out);
        ASSERT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "data", "LIST"}));
        EXPECT_TRUE(chunks[2].body == data);
    }
}

// Two bext chunks with differently cased ids. Only one bext survives, and it is the last one: 610
// bytes long, filled with 2.
TEST(ConvertWAV2BWF, LastOfSeveralBextChunksCounts) {
    fixture::TempDir dir;
    const auto r = convert(dir, riff({chunk("BEXT", Bytes(604, 1)), chunk("fmt ", fmt_body(1, 8000, 16)),
                                      chunk("data", Bytes(4)), chunk("bext", Bytes(610, 2))}));
    ASSERT_EQ(r.result, 2);
    const auto chunks = parse_strict_riff(r.out);
    ASSERT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "data"}));
    EXPECT_EQ(chunks[0].size, 610u);
    EXPECT_EQ(chunks[0].body[0], 2);
}

// Each refusal returns 0 and leaves only in.wav in the folder. The truncated cases declare sizes
// larger than the bytes present (1000 for 2, 6 for 4).
TEST(ConvertWAV2BWF, RefusalsLeaveNoOutput) {
    struct Case {
        std::string name;
        Bytes input;
    };
    const std::vector<Case> cases = {
        {"40-bit", wav(1, 48000, 40, Bytes(50))},
        {"truncated iXML",
         riff({chunk("fmt ", fmt_body(1, 48000, 16)), chunk("data", Bytes(4)), chunk_lying("iXML", text("<x"), 1000)})},
        {"truncated data", riff({chunk("fmt ", fmt_body(1, 48000, 16)), chunk_lying("data", Bytes(4), 6)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempDir dir;
        EXPECT_EQ(convert(dir, c.input).result, 0);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.wav"});
    }
    // Output path equal to input path: the call returns 0 and the input file keeps its exact
    // bytes.
    fixture::TempDir dir;
    write_file(dir / "in.wav", wav(1, 48000, 16, Bytes(4)));
    EXPECT_EQ(ConvertWAV2BWF((dir / "in.wav").c_str(), (dir / "in.wav").c_str()), 0);
    EXPECT_EQ(read_file(dir / "in.wav"), wav(1, 48000, 16, Bytes(4)));
}

// A full run first gives the output length. The output writer is then made to fail after each cut
// below that length, and every such cut must make the write return 0.
TEST(ConvertWAV2BWF, EveryFailedWriteOrSeekFails) {
    const Bytes input = riff({chunk("JUNK", Bytes(3)), chunk("fmt ", fmt_body(2, 48000, 16)),
                              chunk("data", interleaved(500, 2, 2)), chunk("LIST", Bytes(9))});
    auto probe = MemoryStream::reader(input);
    // The scan is made once and reused with fresh readers over the same bytes. The first write
    // reads from the same probe stream the scan used.
    const auto scan = legacy_conversion::scan_wave(*probe);
    ASSERT_TRUE(scan.ok());
    auto full = MemoryStream::writer();
    ASSERT_EQ(legacy_conversion::write_wave_as_bwf(*probe, scan, *full), 1);
    // Steps of 1 through the first 700 bytes, then steps of 53. The full length itself is never a
    // cut, since that write would succeed.
    for (uint64_t cut = 0; cut < full->bytes().size(); cut += (cut < 700 ? 1 : 53)) {
        auto in = MemoryStream::reader(input);
        auto out = MemoryStream::writer();
        out->fail_after_bytes(cut);
        ASSERT_EQ(legacy_conversion::write_wave_as_bwf(*in, scan, *out), 0) << cut;
    }
    auto in = MemoryStream::reader(input);
    auto out = MemoryStream::writer();
    out->fail_on_seek();
    EXPECT_EQ(legacy_conversion::write_wave_as_bwf(*in, scan, *out), 0);
}

// A FIFO at the output path makes the call return 0. The FIFO stays a FIFO, and no other file
// appears beside the input.
TEST(ConvertWAV2BWF, AnOutputPathThatIsAFifoIsLeftAlone) {
    fixture::TempDir dir;
    write_file(dir / "in.wav", wav(1, 48000, 16, Bytes(4)));
    ASSERT_EQ(::mkfifo((dir / "out.wav").c_str(), 0600), 0);
    EXPECT_EQ(ConvertWAV2BWF((dir / "in.wav").c_str(), (dir / "out.wav").c_str()), 0);
    EXPECT_EQ(std::filesystem::status(dir / "out.wav").type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

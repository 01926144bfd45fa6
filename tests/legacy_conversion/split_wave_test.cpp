/*
 * Checks that splitting a two-channel WAV gives two one-channel WAV files, each starting with bext
 * and fmt, whose data holds one channel's samples. Most tests write the input into a temporary
 * folder through split, call SplitWave, and parse each output strictly by chunk. SplitWave gives 1
 * on success and 0 on refusal. The failure test drives the same work in two steps, scan_wave and
 * then write_wave_split, over MemoryStream objects so single write and seek failures can be
 * injected. Refused jobs are expected to leave the folder's entries as they were.
 */
#include <gtest/gtest.h>

#include "byte_stream.h"
#include "legacy_conversion/exports.h"
#include "legacy_test_support.h"
#include "wave_scan.h"
#include "wave_split.h"

using namespace fixture;
using namespace legacy_test;
using legacy_conversion::MemoryStream;

namespace {

// Outcome of one split job. result starts at -1 so a job that never ran is told apart from both 1
// and 0. left and right stay empty when that output file was not created.
struct SplitResult {
    int32_t result = -1;
    Bytes left, right;
};

// Uses the fixed names in.wav, l.wav and r.wav inside dir, so each call needs its own TempDir.
// Outputs are read only if they exist, which is how refusal tests see empty outputs.
SplitResult split(const fixture::TempDir& dir, const Bytes& input) {
    write_file(dir / "in.wav", input);
    SplitResult r;
    r.result = SplitWave((dir / "in.wav").c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str());
    if (std::filesystem::exists(dir / "l.wav")) r.left = read_file(dir / "l.wav");
    if (std::filesystem::exists(dir / "r.wav")) r.right = read_file(dir / "r.wav");
    return r;
}

// Builds a chunk whose body is size copies of fill. The default 0x42 lets carried bytes be told
// apart from the zero bytes that padding adds.
Chunk bext(const std::string& id, size_t size, uint8_t fill = 0x42) { return chunk(id, Bytes(size, fill)); }

}  // namespace

TEST(SplitWave, BlockEdgesForEveryWidth) {
    // Three frames past 262144, so the split meets a 262144-frame mark and then a short tail, for
    // every sample width from 1 to 8 bytes.
    const uint64_t frames = 262144 + 3;
    for (unsigned width : {1u, 2u, 3u, 4u, 8u}) {
        SCOPED_TRACE("width " + std::to_string(width));
        fixture::TempDir dir;
        const auto r = split(dir, wav(2, 48000, static_cast<uint16_t>(width * 8), interleaved(frames, 2, width)));
        ASSERT_EQ(r.result, 1);
        for (unsigned channel = 0; channel < 2; ++channel) {
            const auto chunks = parse_strict_riff(channel == 0 ? r.left : r.right);
            ASSERT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "data"}));
            // The fmt body offsets are 2 channels, 4 sample rate, 8 byte rate, 12 block align and
            // 14 bits. Each output is mono, so at width 3 the byte rate is 48000 × 3 = 144000 and
            // block align is 3.
            const auto& fmt = chunks[1].body;
            EXPECT_EQ(read_le16(&fmt[2]), 1);
            EXPECT_EQ(read_le32(&fmt[4]), 48000u);
            EXPECT_EQ(read_le32(&fmt[8]), 48000u * width);
            EXPECT_EQ(read_le16(&fmt[12]), width);
            EXPECT_EQ(read_le16(&fmt[14]), width * 8);
            EXPECT_TRUE(chunks[2].body == channel_pattern(frames, channel, width)) << "channel " << channel;
        }
    }
}

TEST(SplitWave, SixteenBitHundredFrames) {
    fixture::TempDir dir;
    // 100 stereo 16-bit frames give 200 bytes per channel and a mono byte rate of 44100 × 2 =
    // 88200.
    const auto r = split(dir, wav(2, 44100, 16, interleaved(100, 2, 2)));
    ASSERT_EQ(r.result, 1);
    const auto left = parse_strict_riff(r.left);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[2].size, 200u);
    EXPECT_EQ(read_le16(&left[1].body[2]), 1);
    EXPECT_EQ(read_le16(&left[1].body[12]), 2);
    EXPECT_EQ(read_le32(&left[1].body[8]), 88200u);
}

TEST(SplitWave, OddDataPadsAndChunksAfterData) {
    fixture::TempDir dir;
    const Bytes disp = text("DISPLAY!x");  // 9 bytes: odd, padded
    // Five 8-bit frames leave 5 bytes per channel, an odd data size. RIFF chunks start on even
    // offsets, so a pad byte has to follow those 5 bytes for DISP to be found as the next chunk.
    const auto r = split(dir, wav(2, 8000, 8, interleaved(5, 2, 1), {}, {chunk("DISP", disp)}));
    ASSERT_EQ(r.result, 1);
    for (const Bytes* out : {&r.left, &r.right}) {
        const auto chunks = parse_strict_riff(*out);
        ASSERT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "data", "DISP"}));
        // The declared size stays 5; the pad byte is not counted in it.
        EXPECT_EQ(chunks[2].size, 5u);
        EXPECT_EQ(chunks[3].body, disp);
    }
}

TEST(SplitWave, DeclaredSizesMatchTheBytesWritten) {
    struct Case {
        uint16_t bits;
        size_t data_bytes;
        uint32_t per_channel;
    };
    // A 16-bit stereo frame is 4 bytes, so 402 or 401 bytes hold 100 whole frames, which is 200
    // bytes per channel. A 24-bit frame is 6 bytes, so 18 gives 3 frames (9 bytes, odd) and 17
    // gives 2 frames (6 bytes). One 8-bit byte is less than a 2-byte frame, so the data chunk is
    // empty.
    const std::vector<Case> cases = {
        {16, 402, 200},               // a partial frame at the end is left out
        {16, 401, 200}, {24, 18, 9},  // odd per-channel size: padded
        {24, 17, 6},    {8, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.data_bytes) + " bytes");
        fixture::TempDir dir;
        Bytes data(c.data_bytes);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
        // A DISP after data makes the strict parse depend on the data size and pad being exactly
        // what the output declares.
        const auto r = split(dir, wav(2, 8000, c.bits, data, {}, {chunk("DISP", text("ab"))}));
        ASSERT_EQ(r.result, 1);
        const auto chunks = parse_strict_riff(r.right);
        ASSERT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "data", "DISP"}));
        EXPECT_EQ(chunks[2].size, c.per_channel);
    }
}

TEST(SplitWave, KeepsOnlyDispSylpAndPmx) {
    fixture::TempDir dir;
    const auto input =
        riff({chunk("JUNK", Bytes(3, 1)), chunk("fmt ", fmt_body(2, 48000, 16)), chunk("iXML", text("<x/>")),
              chunk("DISP", text("d")), chunk("SyLp", text("sy")), chunk("data", interleaved(4, 2, 2)),
              chunk("_PMX", text("pmx")), chunk("LIST", text("list"))});
    const auto r = split(dir, input);
    ASSERT_EQ(r.result, 1);
    const auto chunks = parse_strict_riff(r.left);
    // JUNK, iXML and LIST are dropped. DISP, SyLp and _PMX keep their places around data, and a
    // bext comes first although the input had none.
    EXPECT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "DISP", "SyLp", "data", "_PMX"}));
}

TEST(SplitWave, CarriedBextCases) {
    struct Case {
        std::string id;
        size_t size;
        uint32_t expected;
    };
    // A 602-byte body under the id BEXT comes out as a 604-byte bext with zeros after the carried
    // bytes. Bodies of 605 and 1000 bytes keep their sizes.
    for (const Case& c : std::vector<Case>{{"BEXT", 602, 604}, {"bext", 605, 605}, {"bext", 1000, 1000}}) {
        SCOPED_TRACE(c.id + " " + std::to_string(c.size));
        fixture::TempDir dir;
        const auto r = split(dir, wav(2, 48000, 16, interleaved(3, 2, 2), {bext(c.id, c.size)}));
        ASSERT_EQ(r.result, 1);
        for (const Bytes* out : {&r.left, &r.right}) {
            const auto chunks = parse_strict_riff(*out);
            ASSERT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "data"}));
            EXPECT_EQ(chunks[0].size, c.expected);
            // The last carried byte still holds the fill, so the body is copied. Where the chunk
            // grew, the first added byte must be zero.
            EXPECT_EQ(chunks[0].body[c.size - 1], 0x42);
            if (c.size < c.expected) {
                EXPECT_EQ(chunks[0].body[c.size], 0);
            }
        }
    }
}

TEST(SplitWave, LastBextCountsAndAHugeOneIsClamped) {
    fixture::TempDir dir;
    // A first bext of 604 bytes filled with 0x01; the second bext appended below must be the one
    // the outputs carry.
    Bytes input = wav(2, 48000, 16, interleaved(3, 2, 2), {bext("bext", 604, 0x01)});
    // A trailing bext that claims far more than the file holds: clamped to the 700 bytes present.
    append(input, text("bext"));
    append(input, le32(0xFFFFFFF0));
    append(input, Bytes(700, 0x07));
    const auto r = split(dir, input);
    ASSERT_EQ(r.result, 1);
    const auto chunks = parse_strict_riff(r.left);
    ASSERT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "data"}));
    EXPECT_EQ(chunks[0].size, 700u);
    // The 0x07 fill shows the later bext replaced the first.
    EXPECT_EQ(chunks[0].body[699], 0x07);
}

TEST(SplitWave, StampedOutputsDifferOnlyInTheirNineDigits) {
    fixture::TempDir dir;
    const auto r = split(dir, wav(2, 48000, 16, interleaved(10, 2, 2)));
    ASSERT_EQ(r.result, 1);
    const auto left = parse_strict_riff(r.left);
    const auto right = parse_strict_riff(r.right);
    ASSERT_EQ(left[0].id, "bext");
    const std::string lref = originator_reference(left[0].body), rref = originator_reference(right[0].body);
    EXPECT_EQ(lref.substr(0, 17), "VZKCONVRTSPLITWAV");
    // Both outputs share the first 23 characters of the reference and differ after them.
    EXPECT_EQ(lref.substr(0, 23), rref.substr(0, 23));
    EXPECT_NE(lref.substr(23), rref.substr(23));
    Bytes l = left[0].body, rb = right[0].body;
    // Zeroing bytes 311 to 319, nine bytes, in both bodies must make them equal, so nothing else
    // in bext differs between left and right.
    for (size_t i = 311; i < 320; ++i) l[i] = rb[i] = 0;
    EXPECT_EQ(l, rb);
}

TEST(SplitWave, ExtensibleFormatKeepsItsExtensionWithOneSpeakerEach) {
    struct Case {
        uint32_t mask, left, right;
    };
    // Each case is an input channel mask and the mask each output should get. The lowest set bit
    // goes left and the next goes right, so 0x600 gives 0x200 and 0x400. With no bit set both get
    // 0; with one bit only the left output gets it.
    for (const Case& c : std::vector<Case>{{0x3, 0x1, 0x2}, {0x600, 0x200, 0x400}, {0x0, 0x0, 0x0}, {0x4, 0x4, 0x0}}) {
        SCOPED_TRACE("mask " + std::to_string(c.mask));
        fixture::TempDir dir;
        const Bytes fmt = fmt_extensible_body(2, 96000, 24, c.mask);
        const auto r = split(dir, riff({chunk("fmt ", fmt), chunk("data", interleaved(6, 2, 3))}));
        ASSERT_EQ(r.result, 1);
        for (int side = 0; side < 2; ++side) {
            const auto chunks = parse_strict_riff(side == 0 ? r.left : r.right);
            ASSERT_EQ(chunks[1].size, 40u);
            const Bytes& body = chunks[1].body;
            // Each output keeps a 40-byte extensible fmt with tag 0xFFFE, one channel, block align
            // 3 for 24-bit samples and a byte rate of 96000 × 3 = 288000.
            EXPECT_EQ(read_le16(&body[0]), 0xFFFE);
            EXPECT_EQ(read_le16(&body[2]), 1);
            EXPECT_EQ(read_le16(&body[12]), 3);
            EXPECT_EQ(read_le32(&body[8]), 288000u);
            EXPECT_EQ(read_le32(&body[20]), side == 0 ? c.left : c.right);
            EXPECT_TRUE(std::equal(fmt.begin() + 16, fmt.begin() + 20, body.begin() + 16));  // cbSize, valid bits
            EXPECT_TRUE(std::equal(fmt.begin() + 24, fmt.end(), body.begin() + 24));         // sub-format
        }
    }
}

TEST(SplitWave, OtherFmtExtensionsAreCarriedAsTheyStand) {
    fixture::TempDir dir;
    Bytes fmt = cat(fmt_body(2, 48000, 16), le16(5), Bytes{1, 2, 3, 4, 5});  // 23 bytes: odd, padded
    const auto r = split(dir, riff({chunk("fmt ", fmt), chunk("data", interleaved(6, 2, 2))}));
    ASSERT_EQ(r.result, 1);
    const auto chunks = parse_strict_riff(r.right);
    ASSERT_EQ(chunks[1].size, 23u);
    // Only the fields before offset 16 are rewritten for mono. The extension size field and the
    // five extension bytes are copied.
    EXPECT_TRUE(std::equal(fmt.begin() + 16, fmt.end(), chunks[1].body.begin() + 16));
}

TEST(SplitWave, RefusalsLeaveNoOutput) {
    struct Case {
        std::string name;
        Bytes input;
    };
    // Each input must be refused: one or three channels, data cut 3 bytes short, a DISP declaring
    // 100 bytes but holding 4, 40-bit samples, and no data chunk.
    const std::vector<Case> cases = {
        {"mono", wav(1, 48000, 16, interleaved(10, 1, 2))},
        {"three channels", wav(3, 48000, 16, interleaved(10, 3, 2))},
        {"truncated data",
         [] {
             Bytes b = wav(2, 48000, 16, interleaved(10, 2, 2));
             b.resize(b.size() - 3);
             return b;
         }()},
        {"truncated DISP", riff({chunk("fmt ", fmt_body(2, 48000, 16)), chunk("data", Bytes(8)),
                                 chunk_lying("DISP", text("abcd"), 100)})},
        {"40-bit", wav(2, 48000, 40, Bytes(100))},
        {"no data", riff({chunk("fmt ", fmt_body(2, 48000, 16))})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempDir dir;
        const auto r = split(dir, c.input);
        EXPECT_EQ(r.result, 0);
        // Only in.wav may remain, so a refused job leaves neither an output nor any temporary file
        // behind.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"in.wav"});
    }
}

TEST(SplitWave, PathsThatAreTheInputOrEachOther) {
    fixture::TempDir dir;
    const Bytes input = wav(2, 48000, 16, interleaved(10, 2, 2));
    write_file(dir / "in.wav", input);
    // link.wav points at in.wav, so using it as an output names the input by another path.
    ASSERT_EQ(::symlink((dir / "in.wav").c_str(), (dir / "link.wav").c_str()), 0);
    const std::string in = dir / "in.wav", l = dir / "l.wav";
    // Each call must be refused: an output equal to the input, an output reached through the link,
    // both outputs the same, a missing input, an output in a missing folder, and a null input
    // path.
    EXPECT_EQ(SplitWave(in.c_str(), in.c_str(), l.c_str()), 0);
    EXPECT_EQ(SplitWave(in.c_str(), l.c_str(), (dir / "link.wav").c_str()), 0);
    EXPECT_EQ(SplitWave(in.c_str(), l.c_str(), l.c_str()), 0);
    EXPECT_EQ(SplitWave((dir / "missing.wav").c_str(), l.c_str(), (dir / "r.wav").c_str()), 0);
    EXPECT_EQ(SplitWave(in.c_str(), l.c_str(), (dir / "nowhere/r.wav").c_str()), 0);
    EXPECT_EQ(SplitWave(nullptr, l.c_str(), (dir / "r.wav").c_str()), 0);
    // The input keeps its bytes, and none of the refused calls creates l.wav.
    EXPECT_EQ(read_file(in), input);
    EXPECT_FALSE(std::filesystem::exists(l));
}

TEST(SplitWave, RefusedJobKeepsAnOlderOutputUntouched) {
    fixture::TempDir dir;
    write_file(dir / "l.wav", text("older"));
    // A mono input is refused while an l.wav already exists; that older file is read back
    // unchanged.
    const auto r = split(dir, wav(1, 48000, 16, interleaved(10, 1, 2)));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.left, text("older"));
}

TEST(SplitWave, ARightOutputThatIsAFolderKeepsAnOlderLeftOutput) {
    fixture::TempDir dir;
    write_file(dir / "in.wav", wav(2, 48000, 16, interleaved(10, 2, 2)));
    write_file(dir / "l.wav", text("older"));
    // A folder at the right output's path makes the job fail. The older left output keeps its
    // contents and no other entry appears.
    std::filesystem::create_directory(dir / "r.wav");
    EXPECT_EQ(SplitWave((dir / "in.wav").c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 0);
    EXPECT_EQ(read_file(dir / "l.wav"), text("older"));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.wav", "l.wav", "r.wav"}));
}

TEST(SplitWave, EveryFailedWriteOrSeekFails) {
    const Bytes input = wav(2, 48000, 24, interleaved(300, 2, 3), {bext("bext", 605)}, {chunk("DISP", text("xyz"))});
    // The input is scanned and then split once without faults, to learn the full length of the
    // left output.
    auto probe_in = MemoryStream::reader(input);
    const auto scan = legacy_conversion::scan_wave(*probe_in);
    ASSERT_TRUE(scan.ok());
    auto l0 = MemoryStream::writer(), r0 = MemoryStream::writer();
    ASSERT_TRUE(legacy_conversion::write_wave_split(*probe_in, scan, *l0, *r0));
    // The left length bounds the cut positions on both sides.
    const uint64_t total = l0->bytes().size();
    // Every cut within the first 700 bytes, which hold the headers and the 605-byte bext, then
    // every 97th byte to the end.
    for (uint64_t cut = 0; cut < total; cut += (cut < 700 ? 1 : 97)) {
        for (int side = 0; side < 2; ++side) {
            // A fresh reader and fresh writers each round, so no state from an earlier attempt
            // carries over.
            auto in = MemoryStream::reader(input);
            auto l = MemoryStream::writer(), r = MemoryStream::writer();
            (side == 0 ? l : r)->fail_after_bytes(cut);
            ASSERT_FALSE(legacy_conversion::write_wave_split(*in, scan, *l, *r)) << "cut " << cut << " side " << side;
        }
    }
    auto in = MemoryStream::reader(input);
    auto l = MemoryStream::writer(), r = MemoryStream::writer();
    // With writes working, a right writer that fails when seeking must still make the split fail.
    r->fail_on_seek();
    EXPECT_FALSE(legacy_conversion::write_wave_split(*in, scan, *l, *r));
}

// Output names as long as the file system allows: the temporary files beside them stay within the
// same name limit, so the job succeeds and leaves nothing else behind.
TEST(SplitWave, OutputNamesAtTheFileNameLimitAreWritten) {
    fixture::TempDir dir;
    write_file(dir / "in.wav", wav(2, 8000, 16, interleaved(10, 2, 2)));
    // 251 characters plus .wav make a 255-byte name.
    const std::string left = dir / (std::string(251, 'l') + ".wav");
    const std::string right = dir / (std::string(251, 'r') + ".wav");
    ASSERT_EQ(SplitWave((dir / "in.wav").c_str(), left.c_str(), right.c_str()), 1);
    EXPECT_EQ(parse_strict_riff(read_file(left))[2].body, channel_pattern(10, 0, 2));
    EXPECT_EQ(parse_strict_riff(read_file(right))[2].body, channel_pattern(10, 1, 2));
    EXPECT_EQ(dir.entries().size(), 3u);
}

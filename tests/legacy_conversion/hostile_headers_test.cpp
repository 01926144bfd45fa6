// Broken and hostile WAV headers through every WAV export: each is refused with 0, quickly, and
// leaves no output file and its input untouched.
#include <gtest/gtest.h>

#include <chrono>

#include "legacy_conversion/exports.h"
#include "legacy_test_support.h"
#include "message_box.h"

using namespace fixture;
using namespace legacy_test;

namespace {

// One named hostile input; the name feeds SCOPED_TRACE so a failing expectation shows which input
// caused it.
struct Hostile {
    std::string name;
    Bytes bytes;
};

// 16 frames of 2 channels at 2 bytes each, 64 bytes in all, matching the 16-bit stereo fmt that
// most cases declare.
Bytes stereo16() { return interleaved(16, 2, 2); }

std::vector<Hostile> hostile_inputs() {
    const Bytes fmt = fmt_body(2, 48000, 16);
    Bytes fmt14 = fmt;
    // Keeps only the first 14 bytes of the well-formed fmt body, so the chunk is shorter than the
    // one built by fmt_body.
    fmt14.resize(14);
    Bytes many_empty_chunks = riff({});
    // 20000 zero-length JUNK chunks, 160000 bytes of chunk headers with no fmt or data, so a
    // reader walking chunk by chunk must step through all of them and still refuse, inside the
    // time limit below.
    for (int i = 0; i < 20000; ++i) append(many_empty_chunks, cat(text("JUNK"), le32(0)));
    // 0xFFFFFFFF is the largest 32-bit size and 0x80000000 the smallest with its top bit set,
    // which turns negative if read into a signed 32-bit int.
    return {
        {"empty file", {}},
        {"eleven bytes", cat(text("RIFF"), le32(4), text("WAV"))},
        {"header only", riff({})},
        {"not RIFF", cat(text("RIFX"), le32(4), text("WAVE"))},
        {"RF64", rf64({chunk("fmt ", fmt), chunk("data", stereo16())})},
        {"not WAVE", riff({chunk("fmt ", fmt), chunk("data", stereo16())}, {}, "AIFF")},
        {"zero channels", riff({chunk("fmt ", fmt_body(0, 48000, 16)), chunk("data", stereo16())})},
        {"zero bits", riff({chunk("fmt ", fmt_body(2, 48000, 0)), chunk("data", stereo16())})},
        {"40 bits", riff({chunk("fmt ", fmt_body(2, 48000, 40)), chunk("data", stereo16())})},
        {"65535 bits", riff({chunk("fmt ", fmt_body(2, 48000, 65535)), chunk("data", stereo16())})},
        {"data before fmt", riff({chunk("data", stereo16()), chunk("fmt ", fmt)})},
        {"14-byte fmt", riff({chunk("fmt ", fmt14), chunk("data", stereo16())})},
        {"fmt declares 16, holds 10", cat(riff({}), text("fmt "), le32(16), Bytes(10, 1))},
        {"fmt size 0xFFFFFFFF", riff({chunk_lying("fmt ", fmt, 0xFFFFFFFF), chunk("data", stereo16())})},
        {"fmt size 0x80000000", riff({chunk_lying("fmt ", fmt, 0x80000000), chunk("data", stereo16())})},
        {"data size 0xFFFFFFFF", riff({chunk("fmt ", fmt), chunk_lying("data", stereo16(), 0xFFFFFFFF)})},
        {"data size 0x80000000", riff({chunk("fmt ", fmt), chunk_lying("data", stereo16(), 0x80000000)})},
        {"JUNK size 0xFFFFFFFF before fmt",
         riff({chunk_lying("JUNK", Bytes(4), 0xFFFFFFFF), chunk("fmt ", fmt), chunk("data", stereo16())})},
        {"JUNK size 0x80000000 before fmt",
         riff({chunk_lying("JUNK", Bytes(4), 0x80000000), chunk("fmt ", fmt), chunk("data", stereo16())})},
        {"truncated data",
         [&] {
             Bytes b = riff({chunk("fmt ", fmt), chunk("data", stereo16())});
             // Drops the last byte, so the data chunk holds one byte less than its header
             // declares.
             b.resize(b.size() - 1);
             return b;
         }()},
        {"huge bext before fmt",
         riff({chunk_lying("bext", Bytes(700, 1), 0xFFFFFFF0), chunk("fmt ", fmt), chunk("data", stereo16())})},
        {"two fmt chunks", riff({chunk("fmt ", fmt), chunk("fmt ", fmt), chunk("data", stereo16())})},
        {"two data chunks", riff({chunk("fmt ", fmt), chunk("data", stereo16()), chunk("data", stereo16())})},
        {"no data", riff({chunk("fmt ", fmt)})},
        {"no fmt", riff({chunk("data", stereo16())})},
        {"twenty thousand empty chunks", many_empty_chunks},
        {"RIFF size 0xFFFFFFFF, nothing more", cat(text("RIFF"), le32(0xFFFFFFFF), text("WAVE"))},
    };
}

}  // namespace

TEST(HostileHeaders, EveryWavExportRefusesQuicklyAndLeavesNoOutput) {
    const Bytes good_mono = wav(1, 48000, 16, interleaved(8, 1, 2));
    std::vector<std::string> messages;
    // Routes every message into the vector instead of standard error, so refusals that show a
    // message keep the test output quiet.
    legacy_conversion::ScopedMessageHook hook([&](const std::string&, const std::string& t) { messages.push_back(t); });
    for (const auto& h : hostile_inputs()) {
        SCOPED_TRACE(h.name);
        fixture::TempDir dir;
        const std::string in = dir / "in.wav", good = dir / "good.wav";
        write_file(in, h.bytes);
        write_file(good, good_mono);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SplitWave(in.c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 0);
        EXPECT_EQ(ConvertWAV2BWF(in.c_str(), (dir / "bwf.wav").c_str()), 0);
        // The hostile file goes in once as the first and once as the second input, so each of
        // CombineWave's two input paths meets it.
        EXPECT_EQ(CombineWave((dir / "c1.wav").c_str(), 0, in.c_str(), good.c_str()), 0);
        EXPECT_EQ(CombineWave((dir / "c2.wav").c_str(), 1, good.c_str(), in.c_str()), 0);
        // One ten-second budget covers all four calls for this input.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        auto files = dir.entries();
        // Entries come in no set order, so they are sorted before the comparison; only the two
        // inputs may remain, so no call left an output or a temporary file.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"good.wav", "in.wav"}));
        EXPECT_EQ(read_file(in), h.bytes);
    }
}

TEST(HostileHeaders, OversizedTrailingChunksKeepOutputsBounded) {
    // A chunk after the data that claims gigabytes: the splitter drops it (it is not carried) and
    // the outputs stay the size of the input; the BWF copy refuses, since it would copy it whole.
    fixture::TempDir dir;
    // A valid 16-bit stereo WAV followed by an iXML chunk header that claims 0xFFFFFFFF bytes
    // while only 100 bytes follow it.
    const Bytes input = cat(wav(2, 48000, 16, interleaved(16, 2, 2)), text("iXML"), le32(0xFFFFFFFF), Bytes(100, 3));
    write_file(dir / "in.wav", input);
    EXPECT_EQ(SplitWave((dir / "in.wav").c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
    const Bytes left = read_file(dir / "l.wav");
    // The split output must parse strictly with exactly bext, fmt and data, so the trailing iXML
    // chunk is gone; the size bound leaves room for the added bext but nothing near the claimed
    // size.
    EXPECT_EQ(ids(parse_strict_riff(left)), (std::vector<std::string>{"bext", "fmt ", "data"}));
    EXPECT_LT(left.size(), input.size() + 700);
    EXPECT_EQ(ConvertWAV2BWF((dir / "in.wav").c_str(), (dir / "bwf.wav").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "bwf.wav"));
}

/*
 * Checks CombineWave, which interleaves a left and a right mono WAV into one stereo WAV written as
 * bext, fmt and data chunks. The combine helper writes both inputs to a scratch folder, captures
 * each message box as 'caption|text' through ScopedMessageHook, and reads the output only if it
 * exists. The tests cover sample widths across block edges, which bext is kept, silence padding of
 * the shorter input, refusals with and without messages, and bad or null paths. The last test
 * calls scan_wave and write_wave_combine directly on memory streams so that each write and seek
 * can be made to fail.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "byte_stream.h"
#include "legacy_conversion/exports.h"
#include "legacy_test_support.h"
#include "message_box.h"
#include "wave_combine.h"
#include "wave_scan.h"

using namespace fixture;
using namespace legacy_test;
using legacy_conversion::MemoryStream;
using legacy_conversion::ScopedMessageHook;

namespace {

// The return value, the output bytes (empty when no file was made) and the captured messages of
// one run. The result is -1 until the call sets it.
struct CombineResult {
    int32_t result = -1;
    Bytes out;
    std::vector<std::string> messages;
};

// prefer_right is passed straight through as the second argument of CombineWave.
CombineResult combine(const fixture::TempDir& dir, const Bytes& left, const Bytes& right, int32_t prefer_right = 0) {
    write_file(dir / "l.wav", left);
    write_file(dir / "r.wav", right);
    CombineResult r;
    ScopedMessageHook hook(
        [&r](const std::string& caption, const std::string& text) { r.messages.push_back(caption + "|" + text); });
    r.result = CombineWave((dir / "out.wav").c_str(), prefer_right, (dir / "l.wav").c_str(), (dir / "r.wav").c_str());
    if (std::filesystem::exists(dir / "out.wav")) r.out = read_file(dir / "out.wav");
    return r;
}

Bytes mono(uint16_t bits, const Bytes& samples, const std::vector<Chunk>& before = {}, uint32_t rate = 48000) {
    return wav(1, rate, bits, samples, before);
}

// A 604-byte bext whose fill byte shows which input it came from.
Chunk bext_filled(uint8_t fill) { return chunk("bext", Bytes(604, fill)); }

}  // namespace

TEST(CombineWave, SixteenBitPair) {
    fixture::TempDir dir;
    const auto r =
        combine(dir, mono(16, channel_pattern(1000, 0, 2), {bext_filled(0x11)}), mono(16, channel_pattern(1000, 1, 2)));
    ASSERT_EQ(r.result, 1);
    EXPECT_TRUE(r.messages.empty());
    const auto chunks = parse_strict_riff(r.out);
    // The output order is bext, fmt, data, and the left input's bext is copied (first byte 0x11).
    ASSERT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "data"}));
    EXPECT_EQ(chunks[0].body[0], 0x11);
    EXPECT_EQ(chunks[1].body, fmt_body(2, 48000, 16));
    // 1000 frames × 2 channels × 2 bytes = 4000.
    EXPECT_EQ(chunks[2].size, 4000u);
    EXPECT_EQ(chunks[2].body, interleaved(1000, 2, 2));
}

TEST(CombineWave, BlockEdgesForEveryWidth) {
    // Three frames past 262144, so the interleave covers a long run plus a short tail.
    const uint64_t frames = 262144 + 3;
    for (unsigned width : {1u, 2u, 3u, 4u, 8u}) {
        SCOPED_TRACE("width " + std::to_string(width));
        fixture::TempDir dir;
        const uint16_t bits = static_cast<uint16_t>(width * 8);
        const auto r =
            combine(dir, mono(bits, channel_pattern(frames, 0, width)), mono(bits, channel_pattern(frames, 1, width)));
        ASSERT_EQ(r.result, 1);
        const auto chunks = parse_strict_riff(r.out);
        // Neither input has a bext, yet the output still starts with one.
        ASSERT_EQ(ids(chunks), (std::vector<std::string>{"bext", "fmt ", "data"}));
        // Block align at fmt offset 12 is 2 × width, for example 6 for 24 bits.
        EXPECT_EQ(read_le16(&chunks[1].body[12]), 2 * width);
        EXPECT_TRUE(chunks[2].body == interleaved(frames, 2, width));
    }
}

TEST(CombineWave, BextPreference) {
    enum Has { none, left_only, right_only, both };
    struct Case {
        Has has;
        int32_t prefer;
        int expected;
    };  // expected: 0x11 left, 0x22 right, 0 stamped
    // When both inputs have a bext, only prefer 1 picks the right one; 0, 2 and -1 keep the left.
    // A lone bext is kept whatever the preference, and with none a fresh stamp is made.
    const std::vector<Case> cases = {
        {both, 0, 0x11},       {both, 1, 0x22},      {both, 2, 0x11},       {both, -1, 0x11},
        {left_only, 0, 0x11},  {left_only, 1, 0x11}, {right_only, 0, 0x22}, {right_only, 1, 0x22},
        {right_only, 2, 0x22}, {none, 0, 0},         {none, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("has " + std::to_string(c.has) + " prefer " + std::to_string(c.prefer));
        fixture::TempDir dir;
        std::vector<Chunk> lb, rb;
        if (c.has == left_only || c.has == both) lb.push_back(bext_filled(0x11));
        if (c.has == right_only || c.has == both) rb.push_back(bext_filled(0x22));
        const auto r =
            combine(dir, mono(16, channel_pattern(10, 0, 2), lb), mono(16, channel_pattern(10, 1, 2), rb), c.prefer);
        ASSERT_EQ(r.result, 1);
        const auto chunks = parse_strict_riff(r.out);
        ASSERT_EQ(chunks[0].id, "bext");
        if (c.expected == 0) {
            // A stamped record's originator reference starts with the combine prefix.
            EXPECT_EQ(originator_reference(chunks[0].body).substr(0, 17), "VZKCONVRTCOMBIWAV");
        } else {
            EXPECT_EQ(chunks[0].body[0], c.expected);
        }
    }
}

TEST(CombineWave, OddBextIsPadded) {
    fixture::TempDir dir;
    // An upper-case 'BEXT' of 605 bytes is accepted from the left input.
    const auto r = combine(dir, mono(8, channel_pattern(3, 0, 1), {chunk("BEXT", Bytes(605, 5))}),
                           mono(8, channel_pattern(3, 1, 1)));
    ASSERT_EQ(r.result, 1);
    const auto chunks = parse_strict_riff(r.out);
    // The written size stays 605, since the pad byte is not counted, and the data chunk after it
    // still parses.
    EXPECT_EQ(chunks[0].size, 605u);
    EXPECT_EQ(chunks[2].body, interleaved(3, 2, 1));
}

TEST(CombineWave, ShorterInputIsPaddedWithSilence) {
    struct Case {
        uint16_t bits;
        uint64_t left, right;
        // The fill expected for missing frames: 0x80 for unsigned 8-bit samples, 0 for the wider
        // signed widths.
        uint8_t silence;
    };
    for (const Case& c :
         std::vector<Case>{{8, 5, 262150, 0x80}, {16, 262150, 5, 0x00}, {24, 0, 4, 0x00}, {8, 7, 0, 0x80}}) {
        SCOPED_TRACE(std::to_string(c.bits) + ": " + std::to_string(c.left) + " / " + std::to_string(c.right));
        fixture::TempDir dir;
        const unsigned width = c.bits / 8;
        // Chunks after each data chunk must never be read as samples.
        const Bytes left =
            wav(1, 48000, c.bits, channel_pattern(c.left, 0, width), {}, {chunk("LIST", Bytes(64, 0xEE))});
        const Bytes right =
            wav(1, 48000, c.bits, channel_pattern(c.right, 1, width), {}, {chunk("LIST", Bytes(64, 0xEE))});
        const auto r = combine(dir, left, right);
        ASSERT_EQ(r.result, 1);
        const auto chunks = parse_strict_riff(r.out);
        // The output length follows the longer input.
        const uint64_t frames = std::max(c.left, c.right);
        ASSERT_EQ(chunks[2].size, frames * 2 * width);
        const Bytes& data = chunks[2].body;
        const Bytes lsamples = channel_pattern(c.left, 0, width), rsamples = channel_pattern(c.right, 1, width);
        bool ok = true;
        for (uint64_t f = 0; f < frames && ok; ++f)
            for (unsigned k = 0; k < width; ++k) {
                // Frame f of the left sits at byte 2f × width and the right at (2f + 1) × width.
                // Past an input's end, its slots must hold silence.
                const uint8_t lexp = f < c.left ? lsamples[f * width + k] : c.silence;
                const uint8_t rexp = f < c.right ? rsamples[f * width + k] : c.silence;
                ok = ok && data[(2 * f) * width + k] == lexp && data[(2 * f + 1) * width + k] == rexp;
            }
        EXPECT_TRUE(ok);
    }
}

TEST(CombineWave, ExtensibleInputsGiveAPlainFmtChunk) {
    fixture::TempDir dir;
    const Bytes l =
        riff({chunk("fmt ", fmt_extensible_body(1, 48000, 24, 0x4)), chunk("data", channel_pattern(4, 0, 3))});
    const Bytes r =
        riff({chunk("fmt ", fmt_extensible_body(1, 48000, 24, 0x4)), chunk("data", channel_pattern(4, 1, 3))});
    const auto res = combine(dir, l, r);
    ASSERT_EQ(res.result, 1);
    const auto chunks = parse_strict_riff(res.out);
    // Two extensible mono inputs give a plain stereo fmt with format tag 1.
    EXPECT_EQ(chunks[1].body, fmt_body(2, 48000, 24, 1));
}

TEST(CombineWave, RefusalsWithoutMessage) {
    struct Case {
        std::string name;
        Bytes left, right;
    };
    const Bytes good = mono(16, channel_pattern(10, 0, 2));
    // Each pair parses well enough to raise no message box but cannot be combined. The causes are
    // a mismatched rate, bit depth or tag, a stereo input, a missing fmt or data chunk, zero
    // channels, 40 bits, an extensible fmt with no sub-format, or a data chunk that declares far
    // more than is present.
    const std::vector<Case> cases = {
        {"rates differ", good, mono(16, channel_pattern(10, 1, 2), {}, 44100)},
        {"bits differ", good, mono(24, channel_pattern(10, 1, 3))},
        {"tags differ", good,
         riff({chunk("fmt ", fmt_body(1, 48000, 16, 3)), chunk("data", channel_pattern(10, 1, 2))})},
        {"stereo left", wav(2, 48000, 16, interleaved(10, 2, 2)), good},
        {"stereo right", good, wav(2, 48000, 16, interleaved(10, 2, 2))},
        {"no fmt", riff({chunk("data", Bytes(4))}), good},
        {"no data", good, riff({chunk("fmt ", fmt_body(1, 48000, 16))})},
        {"zero channels", riff({chunk("fmt ", fmt_body(0, 48000, 16)), chunk("data", Bytes(4))}), good},
        {"40-bit", wav(1, 48000, 40, Bytes(10)), wav(1, 48000, 40, Bytes(10))},
        {"extensible without sub-format",
         riff({chunk("fmt ", cat(fmt_body(1, 48000, 16, 0xFFFE), le16(0))), chunk("data", Bytes(4))}),
         riff({chunk("fmt ", cat(fmt_body(1, 48000, 16, 0xFFFE), le16(0))), chunk("data", Bytes(4))})},
        {"truncated data", good,
         riff({chunk("fmt ", fmt_body(1, 48000, 16)), chunk_lying("data", Bytes(4), 0x80000000)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempDir dir;
        const auto r = combine(dir, c.left, c.right);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
        // Only l.wav and r.wav remain: a refusal leaves neither an output nor a temporary.
        EXPECT_EQ(dir.entries().size(), 2u);
    }
}

TEST(CombineWave, MessagesAndTheirOrder) {
    const Bytes good = mono(16, channel_pattern(10, 0, 2));
    const Bytes not_riff = [&] {
        Bytes b = good;
        b[0] = 'X';
        return b;
    }();
    const Bytes tab_id = mono(16, channel_pattern(10, 0, 2), {chunk("ab\tc", Bytes(4))});
    struct Case {
        std::string name;
        Bytes left, right;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"left bad header first", not_riff, not_riff, "|Error! Left stream bad header."},
        {"right bad header", good, not_riff, "|Error! Right stream bad header."},
        {"left bad chunk id", tab_id, good, "|Error! Left stream bad chunk id. BUG BUG BUG"},
        {"right bad chunk id", good, tab_id, "|Error! Right stream bad chunk id. BUG BUG BUG"},
        {"RIFF but not WAVE", riff({chunk("fmt ", fmt_body(1, 48000, 16))}, {}, "AVI "), good,
         "|Error! Left stream bad header."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempDir dir;
        const auto r = combine(dir, c.left, c.right);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
    }
    fixture::TempDir dir;
    const auto ok =
        combine(dir, mono(16, channel_pattern(10, 0, 2), {chunk("JUNK", Bytes(3)), chunk("iXML", Bytes(2))}), good);
    EXPECT_EQ(ok.result, 1);
    EXPECT_TRUE(ok.messages.empty());
}

TEST(CombineWave, OpenAndCreateFailures) {
    fixture::TempDir dir;
    const Bytes good = mono(16, channel_pattern(10, 0, 2));
    write_file(dir / "l.wav", good);
    write_file(dir / "r.wav", good);
    ::chmod((dir / "l.wav").c_str(), 0444);  // inputs are only ever read
    std::vector<std::string> messages;
    ScopedMessageHook hook(
        [&](const std::string& caption, const std::string& text) { messages.push_back(caption + "|" + text); });
    const std::string l = dir / "l.wav", r = dir / "r.wav", missing = dir / "missing.wav";
    EXPECT_EQ(CombineWave((dir / "o.wav").c_str(), 0, missing.c_str(), r.c_str()), 0);
    EXPECT_EQ(CombineWave((dir / "o.wav").c_str(), 0, l.c_str(), missing.c_str()), 0);
    EXPECT_EQ(CombineWave((dir / "nowhere/o.wav").c_str(), 0, l.c_str(), r.c_str()), 0);
    // An output path equal to either input is refused, and both inputs keep their bytes.
    EXPECT_EQ(CombineWave(l.c_str(), 0, l.c_str(), r.c_str()), 0);
    EXPECT_EQ(CombineWave(r.c_str(), 0, l.c_str(), r.c_str()), 0);
    // One message per failed call, in call order. Open failures name the side, and output failures
    // share one text.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"WAV (L) file|Cannot Open WAV File", "WAV (R) file|Cannot Open WAV File",
                                        "|Error! Cannot Save Data to File", "|Error! Cannot Save Data to File",
                                        "|Error! Cannot Save Data to File"}));
    EXPECT_EQ(read_file(l), good);
    EXPECT_EQ(read_file(r), good);
    // With valid paths, the same inputs still combine.
    EXPECT_EQ(CombineWave((dir / "o.wav").c_str(), 0, l.c_str(), r.c_str()), 1);
}

TEST(CombineWave, MissingPathsAreToldLikeFilesThatCannotBeOpened) {
    fixture::TempDir dir;
    const Bytes good = mono(16, channel_pattern(10, 0, 2));
    write_file(dir / "l.wav", good);
    write_file(dir / "r.wav", good);
    const std::string l = dir / "l.wav", r = dir / "r.wav";
    std::vector<std::string> messages;
    ScopedMessageHook hook(
        [&](const std::string& caption, const std::string& text) { messages.push_back(caption + "|" + text); });
    // Empty strings and null pointers are reported the same way as files that cannot be opened or
    // saved.
    const struct {
        const char* out;
        const char* left;
        const char* right;
        const char* message;
    } cases[] = {
        {"o.wav", "", r.c_str(), "WAV (L) file|Cannot Open WAV File"},
        {"o.wav", nullptr, r.c_str(), "WAV (L) file|Cannot Open WAV File"},
        {"o.wav", l.c_str(), "", "WAV (R) file|Cannot Open WAV File"},
        {"o.wav", l.c_str(), nullptr, "WAV (R) file|Cannot Open WAV File"},
        {"", l.c_str(), r.c_str(), "|Error! Cannot Save Data to File"},
        {nullptr, l.c_str(), r.c_str(), "|Error! Cannot Save Data to File"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that each call's single message is checked on its own.
        messages.clear();
        EXPECT_EQ(CombineWave(c.out, 0, c.left, c.right), 0);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
    }
    EXPECT_EQ(read_file(l), good);
    EXPECT_EQ(read_file(r), good);
}

TEST(CombineWave, EveryFailedWriteOrSeekFails) {
    const Bytes left = mono(24, channel_pattern(300, 0, 3), {chunk("bext", Bytes(605, 1))});
    const Bytes right = mono(24, channel_pattern(200, 1, 3));
    auto lp = MemoryStream::reader(left), rp = MemoryStream::reader(right);
    // The scans are made once and reused; each run below gets fresh readers over the same bytes.
    const auto ls = legacy_conversion::scan_wave(*lp), rs = legacy_conversion::scan_wave(*rp);
    ASSERT_TRUE(ls.ok() && rs.ok());
    auto full = MemoryStream::writer();
    // A full run on an uncapped writer gives the total output length to cut against.
    ASSERT_TRUE(legacy_conversion::write_wave_combine(*lp, ls, *rp, rs, *ls.bext, *full));
    // Cuts at every byte up to 700, then every 41 bytes to the end; any cut short of the full
    // length must make the call fail.
    for (uint64_t cut = 0; cut < full->bytes().size(); cut += (cut < 700 ? 1 : 41)) {
        auto li = MemoryStream::reader(left), ri = MemoryStream::reader(right);
        auto out = MemoryStream::writer();
        out->fail_after_bytes(cut);
        ASSERT_FALSE(legacy_conversion::write_wave_combine(*li, ls, *ri, rs, *ls.bext, *out)) << cut;
    }
    auto li = MemoryStream::reader(left), ri = MemoryStream::reader(right);
    auto out = MemoryStream::writer();
    // A failing seek alone is enough to make the combine fail.
    out->fail_on_seek();
    EXPECT_FALSE(legacy_conversion::write_wave_combine(*li, ls, *ri, rs, *ls.bext, *out));
}

// ConvertAIFF2WAVE and SplitAIFF2WAVE on every coding we carry, checked against sox byte for byte.
#include <gtest/gtest.h>

#include "aiff_test_files.h"
#include "legacy_conversion/exports.h"

using namespace aiff_test;

namespace {

// With 8-bit samples, a mono convert or each side of a stereo split holds 1001 data bytes. Two
// channels give 2002 bytes, which is even, but the split outputs are mono.
constexpr uint32_t kFrames = 1001;  // odd, so 8-bit outputs need their pad byte

// Each TEST_P below runs once for every entry of kCodings.
class AiffToWave : public ::testing::TestWithParam<Coding> {};

// Checks three things: the RIFF size field, that there are exactly three chunks in the order bext,
// fmt and data, and that each fmt field follows from the coding, channel count and rate. Only the
// first 17 characters of stamp_prefix are compared, against bext body bytes 288 to 304.
void expect_wave_layout(const Bytes& wav, const Coding& coding, unsigned channels, uint32_t rate,
                        const std::string& stamp_prefix) {
    // A RIFF header is 12 bytes. Stopping here keeps the id and size reads below inside the
    // buffer.
    ASSERT_GE(wav.size(), 12u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own 8-byte id and size fields, including any
    // trailing pad byte, so it must equal the file length minus 8.
    EXPECT_EQ(read_le32(wav, 4), wav.size() - 8);
    const auto chunks = list_chunks(wav, false);
    // ASSERT rather than EXPECT, because chunks[2] is indexed below.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].id, "bext");
    EXPECT_EQ(chunks[0].size, 604u);
    EXPECT_EQ(std::string(chunks[0].body.begin() + 288, chunks[0].body.begin() + 305), stamp_prefix.substr(0, 17));
    EXPECT_EQ(chunks[1].id, "fmt ");
    ASSERT_EQ(chunks[1].size, 16u);
    const Bytes& fmt = chunks[1].body;
    // The format tag is 3 for float codings and 1 for integer PCM.
    EXPECT_EQ(read_le16(fmt, 0), coding.is_float() ? 3 : 1);
    EXPECT_EQ(read_le16(fmt, 2), channels);
    EXPECT_EQ(read_le32(fmt, 4), rate);
    // The byte rate is rate × channels × bytes per sample. For example, 48000 Hz stereo 24-bit
    // gives 48000 × 2 × 3 = 288000.
    EXPECT_EQ(read_le32(fmt, 8), rate * channels * coding.width());
    // The block align is one frame in bytes. For example, stereo 24-bit gives 2 × 3 = 6.
    EXPECT_EQ(read_le16(fmt, 12), channels * coding.width());
    EXPECT_EQ(read_le16(fmt, 14), coding.bits);
    EXPECT_EQ(chunks[2].id, "data");
    // The declared data size must match the bytes actually present after the data header.
    EXPECT_EQ(chunks[2].size, chunks[2].body.size());
}

// For 1, 2 and 3 channels at 48000 Hz, checks the convert stamp, the data length and the data
// bytes against sox's decoding of the same input.
TEST_P(AiffToWave, ConvertMatchesSoxForEveryChannelCount) {
    const Coding coding = GetParam();
    for (unsigned channels : {1u, 2u, 3u}) {
        // The trace tags failures with the channel count, since all three counts share one test.
        SCOPED_TRACE(channels);
        // Each channel count gets a fresh directory, so an out.wav or sox.wav left by the previous
        // count can't be read.
        fixture::TempDir dir;
        const std::string in = dir / "in.aiff";
        fixture::write_file(in, make_aiff(coding, channels, kFrames, 48000));
        ASSERT_EQ(ConvertAIFF2WAVE(in.c_str(), (dir / "out.wav").c_str()), 1);
        const Bytes wav = fixture::read_file(dir / "out.wav");
        expect_wave_layout(wav, coding, channels, 48000, "VZKCONVERT2BWFWAV");
        const Bytes data = wave_data(wav);
        // For example, 3 channels of 24-bit give 1001 × 3 × 3 = 9009 bytes.
        EXPECT_EQ(data.size(), size_t{kFrames} * channels * coding.width());
        EXPECT_EQ(data, sox_wave_data(in, dir / "sox.wav"));
    }
}

// make_aiff is called here without a rate, and both split outputs are expected as mono at 44100 Hz
// with the split stamp.
TEST_P(AiffToWave, SplitGivesEachChannelAsSoxDecodesIt) {
    const Coding coding = GetParam();
    fixture::TempDir dir;
    const std::string in = dir / "in.aiff";
    fixture::write_file(in, make_aiff(coding, 2, kFrames));
    ASSERT_EQ(SplitAIFF2WAVE(in.c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
    const Bytes reference = sox_wave_data(in, dir / "sox.wav");
    const Bytes left = fixture::read_file(dir / "l.wav");
    const Bytes right = fixture::read_file(dir / "r.wav");
    expect_wave_layout(left, coding, 1, 44100, "VZKCONVRTSPLITAIF");
    expect_wave_layout(right, coding, 1, 44100, "VZKCONVRTSPLITAIF");
    // channel_of picks one channel out of the interleaved stereo reference. Channel 0 must go to
    // the left file and channel 1 to the right.
    EXPECT_EQ(wave_data(left), channel_of(reference, 2, coding.width(), 0));
    EXPECT_EQ(wave_data(right), channel_of(reference, 2, coding.width(), 1));
    // Both files have the same header layout and the same data length, so their total sizes must
    // match.
    EXPECT_EQ(left.size(), right.size());
}

// Plain AIFF at 8, 16, 24 and 32 bits, and the AIFC types NONE, twos, sowt, fl32 in both cases,
// and fl64.
const Coding kCodings[] = {
    {"AIFF", "", 8},      {"AIFF", "", 16},     {"AIFF", "", 24},     {"AIFF", "", 32},
    {"AIFC", "NONE", 16}, {"AIFC", "twos", 24}, {"AIFC", "sowt", 16}, {"AIFC", "sowt", 24},
    {"AIFC", "sowt", 32}, {"AIFC", "fl32", 32}, {"AIFC", "FL32", 32}, {"AIFC", "fl64", 64},
};

// The test names come from Coding::name(), so each entry needs a distinct name.
INSTANTIATE_TEST_SUITE_P(Codings, AiffToWave, ::testing::ValuesIn(kCodings),
                         [](const auto& param_info) { return param_info.param.name(); });

// Plain AIFF 16-bit is big-endian and WAVE is little-endian. So for frame f, left data bytes 2f
// and 2f+1 must be bytes 1 and 0 of that frame's channel-0 source sample.
TEST(AiffToWaveEdges, SixteenBitStereoSplitSwapsEachSample) {
    fixture::TempDir dir;
    const Coding coding{"AIFF", "", 16};
    const std::string in = dir / "in.aiff";
    fixture::write_file(in, make_aiff(coding, 2, 1000));
    ASSERT_EQ(SplitAIFF2WAVE(in.c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
    const Bytes left = fixture::read_file(dir / "l.wav");
    const Bytes data = wave_data(left);
    // 1000 frames × 2 bytes = 2000.
    ASSERT_EQ(data.size(), 2000u);
    // ASSERT inside the loop stops at the first wrong byte instead of reporting up to 2000
    // failures.
    for (uint32_t f = 0; f < 1000; ++f) {
        const Bytes source = sample_bytes(coding, f, 0);
        ASSERT_EQ(data[std::size_t{2} * f], source[1]);
        ASSERT_EQ(data[std::size_t{2} * f + 1], source[0]);
    }
}

// A hand-built mono, 3-frame, 8-bit file at 8000 Hz, so the expected bytes can be written out
// literally.
TEST(AiffToWaveEdges, EightBitSignedBecomesUnsigned) {
    fixture::TempDir dir;
    const std::string in = dir / "in.aiff";
    fixture::write_file(in, fixture::aiff({fixture::chunk("COMM", fixture::comm_body(1, 3, 8, 8000)),
                                           fixture::chunk("SSND", fixture::ssnd_body({0x80, 0x00, 0x7F}))}));
    ASSERT_EQ(ConvertAIFF2WAVE(in.c_str(), (dir / "o.wav").c_str()), 1);
    const Bytes wav = fixture::read_file(dir / "o.wav");
    // AIFF 8-bit is signed and WAVE 8-bit is unsigned, so the top bit flips: 0x80 (−128) becomes
    // 0x00, 0x00 becomes 0x80 and 0x7F becomes 0xFF.
    EXPECT_EQ(wave_data(wav), (Bytes{0x00, 0x80, 0xFF}));
    // Three data bytes is odd. The file length must still be even, with the pad byte after the
    // data.
    EXPECT_EQ(wav.size() % 2, 0u) << "odd data is followed by a pad byte";
}

// With 3 stereo frames, each split side holds 3 data bytes (odd, so padded), while the convert
// holds 6 (even).
TEST(AiffToWaveEdges, EightBitStereoOfThreeFramesPadsBothWays) {
    fixture::TempDir dir;
    const Coding coding{"AIFF", "", 8};
    const std::string in = dir / "in.aiff";
    fixture::write_file(in, make_aiff(coding, 2, 3));
    ASSERT_EQ(SplitAIFF2WAVE(in.c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
    ASSERT_EQ(ConvertAIFF2WAVE(in.c_str(), (dir / "o.wav").c_str()), 1);
    for (const char* name : {"l.wav", "r.wav"}) {
        const Bytes wav = fixture::read_file(dir / name);
        const auto chunks = list_chunks(wav, false);
        // The declared size counts the samples only, not the pad.
        EXPECT_EQ(chunks.back().size, 3u);
        EXPECT_EQ(wav.back(), 0) << "pad byte";
        // 12 RIFF header + 612 bext (8 + 604) + 24 fmt (8 + 16) + 8 data header + 3 samples + 1
        // pad = 660 bytes.
        EXPECT_EQ(wav.size(), 12u + 612u + 24u + 8u + 3u + 1u);
    }
    // The convert output interleaves both channels: 3 frames × 2 = 6 bytes.
    EXPECT_EQ(list_chunks(fixture::read_file(dir / "o.wav"), false).back().size, 6u);
}

// The six bytes at the SSND offset come before the samples. Matching sox shows they are skipped
// rather than decoded and don't shift the frames.
TEST(AiffToWaveEdges, SoundDataOffsetBytesAreNotSamples) {
    fixture::TempDir dir;
    const Coding coding{"AIFF", "", 16};
    const std::string in = dir / "in.aiff";
    fixture::write_file(in, make_aiff(coding, 2, 100, 44100, /*ssnd_offset=*/6));
    ASSERT_EQ(ConvertAIFF2WAVE(in.c_str(), (dir / "o.wav").c_str()), 1);
    EXPECT_EQ(wave_data(fixture::read_file(dir / "o.wav")), sox_wave_data(in, dir / "sox.wav"));
    ASSERT_EQ(SplitAIFF2WAVE(in.c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
    // 100 frames × 2 bytes = 200 bytes per side.
    EXPECT_EQ(wave_data(fixture::read_file(dir / "r.wav")).size(), 200u);
    const Bytes reference = sox_wave_data(in, dir / "sox.wav");
    EXPECT_EQ(wave_data(fixture::read_file(dir / "l.wav")), channel_of(reference, 2, 2, 0));
    EXPECT_EQ(wave_data(fixture::read_file(dir / "r.wav")), channel_of(reference, 2, 2, 1));
}

// The 3-byte NAME body and the 1-byte ANNO body are odd, so conversion depends on stepping over
// each pad byte to find COMM and SSND.
TEST(AiffToWaveEdges, OddChunkBeforeCommIsSkippedWithItsPad) {
    fixture::TempDir dir;
    const std::string in = dir / "in.aiff";
    fixture::write_file(in, fixture::aiff({fixture::chunk("NAME", fixture::text("odd")),
                                           fixture::chunk("COMM", fixture::comm_body(2, 2, 16, 22050)),
                                           fixture::chunk("ANNO", fixture::text("x")),
                                           fixture::chunk("SSND", fixture::ssnd_body({1, 2, 3, 4, 5, 6, 7, 8}))}));
    ASSERT_EQ(ConvertAIFF2WAVE(in.c_str(), (dir / "o.wav").c_str()), 1);
    const Bytes wav = fixture::read_file(dir / "o.wav");
    // The rate at fmt body offset 4 is 22050, which shows COMM was found after the odd NAME chunk.
    EXPECT_EQ(read_le32(list_chunks(wav, false)[1].body, 4), 22050u);
    // 2 frames × 2 channels × 16-bit = 8 bytes. Each big-endian pair is swapped, so 1,2 becomes
    // 2,1.
    EXPECT_EQ(wave_data(wav), (Bytes{2, 1, 4, 3, 6, 5, 8, 7}));
}

// The two split outputs' bext bodies must be byte-identical except for bytes 311 to 319.
TEST(AiffToWaveEdges, SplitStampsDifferOnlyInTheirDigits) {
    fixture::TempDir dir;
    const std::string in = dir / "in.aiff";
    fixture::write_file(in, make_aiff({"AIFF", "", 16}, 2, 10));
    ASSERT_EQ(SplitAIFF2WAVE(in.c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
    const Bytes l = list_chunks(fixture::read_file(dir / "l.wav"), false)[0].body;
    const Bytes r = list_chunks(fixture::read_file(dir / "r.wav"), false)[0].body;
    ASSERT_EQ(l.size(), r.size());
    for (size_t i = 0; i < l.size(); ++i) {
        if (i >= 311 && i < 320) continue;  // the nine random digits
        ASSERT_EQ(l[i], r[i]) << "byte " << i;
    }
    // The digit runs must differ, so the two outputs never carry the same stamp.
    EXPECT_NE(Bytes(l.begin() + 311, l.begin() + 320), Bytes(r.begin() + 311, r.begin() + 320));
}

TEST(AiffToWaveEdges, BlockEdgeOfSplitAndConvertMatchesSox) {
    fixture::TempDir dir;
    const Coding coding{"AIFF", "", 24};
    // 262144 + 3 = 262147 frames. At 2 channels × 3 bytes that is 1,572,882 data bytes.
    const uint32_t frames = 262144 + 3;
    const std::string in = dir / "in.aiff";
    fixture::write_file(in, make_aiff(coding, 2, frames));
    const Bytes reference = sox_wave_data(in, dir / "sox.wav");
    ASSERT_EQ(ConvertAIFF2WAVE(in.c_str(), (dir / "o.wav").c_str()), 1);
    // EXPECT_TRUE over == keeps a mismatch from printing both megabyte-sized buffers, as EXPECT_EQ
    // would.
    EXPECT_TRUE(wave_data(fixture::read_file(dir / "o.wav")) == reference);
    ASSERT_EQ(SplitAIFF2WAVE(in.c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
    EXPECT_TRUE(wave_data(fixture::read_file(dir / "l.wav")) == channel_of(reference, 2, 3, 0));
    EXPECT_TRUE(wave_data(fixture::read_file(dir / "r.wav")) == channel_of(reference, 2, 3, 1));
}

// With 1 or 3 channels, Split returns 0 and creates neither output.
TEST(AiffToWaveEdges, SplitRefusesAnythingButTwoChannels) {
    for (unsigned channels : {1u, 3u}) {
        fixture::TempDir dir;
        const std::string in = dir / "in.aiff";
        fixture::write_file(in, make_aiff({"AIFF", "", 16}, channels, 10));
        EXPECT_EQ(SplitAIFF2WAVE(in.c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 0);
        // entries() lists every file in the directory, so a count of 1 means no output file was
        // created.
        EXPECT_EQ(dir.entries().size(), 1u) << "only the input";
    }
}

}  // namespace

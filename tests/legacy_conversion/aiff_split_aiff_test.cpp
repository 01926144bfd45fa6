// SplitAIFF2AIFF: mono AIFF outputs with big-endian samples, cross-checked through sox.
#include <gtest/gtest.h>

#include "aiff_test_files.h"
#include "legacy_conversion/exports.h"

using namespace aiff_test;

namespace {

// The two mono outputs of one split, read back whole: left from l.aiff, right from r.aiff.
struct SplitFiles {
    Bytes left, right;
};

// Writes the source as in.aiff in the scratch folder, runs the split into l.aiff and r.aiff, and
// returns both files. EXPECT_EQ rather than ASSERT lets the calling test carry on and report what
// was written even when the split does not return 1.
SplitFiles split(const fixture::TempDir& dir, const Bytes& source) {
    const std::string in = dir / "in.aiff";
    fixture::write_file(in, source);
    EXPECT_EQ(SplitAIFF2AIFF(in.c_str(), (dir / "l.aiff").c_str(), (dir / "r.aiff").c_str()), 1);
    return {fixture::read_file(dir / "l.aiff"), fixture::read_file(dir / "r.aiff")};
}

TEST(SplitAiffToAiff, TwentyFourBitStereoLayout) {
    fixture::TempDir dir;
    const Coding coding{"AIFF", "", 24};
    const SplitFiles out = split(dir, make_aiff(coding, 2, 10, 48000));
    for (const Bytes* file : {&out.left, &out.right}) {
        // 84 bytes = 12 for the FORM header + 26 for COMM (8 header, 18 body) + 46 for SSND (8
        // header, 8 offset and block size, 10 frames × 3 bytes).
        ASSERT_EQ(file->size(), 84u);
        EXPECT_EQ(std::string(file->begin(), file->begin() + 4), "FORM");
        // The FORM size counts everything after its own first 8 bytes: 84 − 8 = 76.
        EXPECT_EQ(read_be32(*file, 4), 76u);
        EXPECT_EQ(std::string(file->begin() + 8, file->begin() + 12), "AIFF");
        const auto chunks = list_chunks(*file, true);
        ASSERT_EQ(chunks.size(), 2u);
        EXPECT_EQ(chunks[0].id, "COMM");
        ASSERT_EQ(chunks[0].size, 18u);
        // The COMM body holds one channel, 10 frames, 24 bits, then the 10-byte extended rate.
        EXPECT_EQ(read_be16(chunks[0].body, 0), 1);
        EXPECT_EQ(read_be32(chunks[0].body, 2), 10u);
        EXPECT_EQ(read_be16(chunks[0].body, 6), 24);
        // These are the ten bytes the byte-order tests pair with 48000 Hz, so the source rate is
        // carried over unchanged.
        EXPECT_EQ(Bytes(chunks[0].body.begin() + 8, chunks[0].body.end()),
                  (Bytes{0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(chunks[1].id, "SSND");
        EXPECT_EQ(chunks[1].size, 38u);
        EXPECT_EQ(read_be32(chunks[1].body, 0), 0u);
        EXPECT_EQ(read_be32(chunks[1].body, 4), 0u);
    }
    const Bytes source = interleaved(coding, 2, 10);
    // Sample bytes start at 54 = 12 + 26 + 8 + 8. Each output holds its own channel's 3-byte
    // samples in source order.
    EXPECT_EQ(Bytes(out.left.begin() + 54, out.left.end()), channel_of(source, 2, 3, 0));
    EXPECT_EQ(Bytes(out.right.begin() + 54, out.right.end()), channel_of(source, 2, 3, 1));
}

TEST(SplitAiffToAiff, SoundDataOffsetBytesAreNotSamples) {
    fixture::TempDir dir;
    const Coding coding{"AIFF", "", 16};
    // The source SSND declares 6 offset bytes ahead of its samples. The split must not copy these
    // as audio, and the output samples still start right after the 8-byte offset and block-size
    // fields.
    const SplitFiles out = split(dir, make_aiff(coding, 2, 100, 44100, /*ssnd_offset=*/6));
    const Bytes source = interleaved(coding, 2, 100);
    const auto left = list_chunks(out.left, true);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(read_be32(left[0].body, 2), 100u);
    EXPECT_EQ(Bytes(left[1].body.begin() + 8, left[1].body.end()), channel_of(source, 2, 2, 0));
    EXPECT_EQ(Bytes(out.right.begin() + 54, out.right.end()), channel_of(source, 2, 2, 1));
}

TEST(SplitAiffToAiff, OddSoundDataGetsAPadByte) {
    fixture::TempDir dir;
    // Three 24-bit frames give 9 sample bytes per channel, an odd count.
    const SplitFiles out = split(dir, make_aiff({"AIFF", "", 24}, 2, 3));
    const auto chunks = list_chunks(out.left, true);
    // SSND size 17 = 8 bytes of offset and block size + 9 sample bytes; the pad byte is not
    // counted in it.
    EXPECT_EQ(chunks[1].size, 17u);
    // 64 bytes: FORM header, COMM chunk, SSND header, SSND body, then one zero pad byte that keeps
    // the chunk even.
    EXPECT_EQ(out.left.size(), 12u + 26u + 8u + 17u + 1u);
    EXPECT_EQ(out.left.back(), 0);
    // The FORM size does include the pad byte: 64 − 8 = 56.
    EXPECT_EQ(read_be32(out.left, 4), out.left.size() - 8);
}

TEST(SplitAiffToAiff, OtherChunksAreNotCarried) {
    fixture::TempDir dir;
    const Coding coding{"AIFF", "", 16};
    // The source has NAME, MARK and ANNO around COMM and SSND; only COMM and then SSND reach each
    // output.
    const SplitFiles out = split(
        dir, fixture::aiff({fixture::chunk("NAME", fixture::text("take")), fixture::chunk("MARK", fixture::be16(0)),
                            fixture::chunk("COMM", comm_body(coding, 2, 4, 44100)),
                            fixture::chunk("ANNO", fixture::text("note")),
                            fixture::chunk("SSND", fixture::ssnd_body(interleaved(coding, 2, 4)))}));
    const auto chunks = list_chunks(out.right, true);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].id, "COMM");
    EXPECT_EQ(chunks[1].id, "SSND");
}

// Every integer coding, including little-endian 'sowt', comes out as plain big-endian AIFF that
// sox decodes to the same samples as the source.
TEST(SplitAiffToAiff, IntegerCodingsDecodeLikeTheSource) {
    // The list mixes plain AIFF widths with AIFC headers, including uncompressed 'NONE' and
    // little-endian 'sowt'.
    const Coding codings[] = {{"AIFF", "", 8},      {"AIFF", "", 16},     {"AIFF", "", 32},
                              {"AIFC", "NONE", 24}, {"AIFC", "sowt", 16}, {"AIFC", "sowt", 24}};
    for (const Coding& coding : codings) {
        SCOPED_TRACE(coding.name());
        fixture::TempDir dir;
        // 257 frames at 96 kHz with a 4-byte SSND offset; for 8 bits that is 257 bytes per
        // channel, an odd count.
        const SplitFiles out = split(dir, make_aiff(coding, 2, 257, 96000, /*ssnd_offset=*/4));
        // AIFC sources also come out with the plain AIFF form type.
        EXPECT_EQ(std::string(out.left.begin() + 8, out.left.begin() + 12), "AIFF");
        // sox decodes the untouched source to WAV, and splitting that decode per channel gives the
        // expected mono samples. The check therefore compares decoded audio, not header bytes.
        const Bytes reference = sox_wave_data(dir / "in.aiff", dir / "ref.wav");
        EXPECT_EQ(sox_wave_data(dir / "l.aiff", dir / "l.wav"), channel_of(reference, 2, coding.width(), 0));
        EXPECT_EQ(sox_wave_data(dir / "r.aiff", dir / "r.wav"), channel_of(reference, 2, coding.width(), 1));
    }
}

TEST(SplitAiffToAiff, BlockEdgeIsCopiedByteForByte) {
    fixture::TempDir dir;
    const Coding coding{"AIFF", "", 16};
    // Three frames beyond 262144, so the copy covers a long run plus a short tail.
    const uint32_t frames = 262144 + 3;
    const SplitFiles out = split(dir, make_aiff(coding, 2, frames));
    const Bytes source = interleaved(coding, 2, frames);
    // Using == inside EXPECT_TRUE reports a mismatch without printing these large byte vectors.
    EXPECT_TRUE(Bytes(out.left.begin() + 54, out.left.end()) == channel_of(source, 2, 2, 0));
    EXPECT_TRUE(Bytes(out.right.begin() + 54, out.right.end()) == channel_of(source, 2, 2, 1));
}

TEST(SplitAiffToAiff, FloatSourcesAreRefused) {
    for (const Coding& coding : {Coding{"AIFC", "fl32", 32}, Coding{"AIFC", "fl64", 64}}) {
        fixture::TempDir dir;
        const std::string in = dir / "in.aiff";
        fixture::write_file(in, make_aiff(coding, 2, 8));
        // fl32 and fl64 sources are refused with 0.
        EXPECT_EQ(SplitAIFF2AIFF(in.c_str(), (dir / "l.aiff").c_str(), (dir / "r.aiff").c_str()), 0);
        // Only in.aiff is left in the folder: a refused split creates neither output.
        EXPECT_EQ(dir.entries().size(), 1u);
    }
}

TEST(SplitAiffToAiff, FractionalRateIsWrittenAsItsNearestWholeNumber) {
    fixture::TempDir dir;
    // A COMM for one 16-bit stereo frame at rate 0; its 10 rate bytes at offset 8 are then
    // overwritten.
    Bytes comm = fixture::comm_body(2, 1, 16, 0);
    const Bytes rate = {0x40, 0x0D, 0xAC, 0x45, 0, 0, 0, 0, 0, 0};  // 22050.5 Hz
    std::copy(rate.begin(), rate.end(), comm.begin() + 8);
    const SplitFiles out = split(
        dir, fixture::aiff({fixture::chunk("COMM", comm), fixture::chunk("SSND", fixture::ssnd_body({1, 2, 3, 4}))}));
    const Bytes body = list_chunks(out.left, true)[0].body;
    // These are the rate bytes for 22051 Hz: 22050.5 rounds up, as the byte-order tests expect of
    // ExtendedToRate.
    EXPECT_EQ(Bytes(body.begin() + 8, body.end()), (Bytes{0x40, 0x0D, 0xAC, 0x46, 0, 0, 0, 0, 0, 0}));
}

}  // namespace

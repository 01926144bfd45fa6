// Every converter across the edge of its read block, for every sample width: the frames on both
// sides of the edge (and the ones after the last whole group of the vector path) come out exactly.
#include <gtest/gtest.h>

#include "block_size.h"
#include "legacy_conversion/exports.h"
#include "legacy_test_support.h"

using namespace fixture;
using namespace legacy_test;

namespace {

Bytes data_of(const std::string& path) {
    const auto chunks = parse_strict_riff(read_file(path));
    const ParsedChunk* data = find(chunks, "data");
    return data ? data->body : Bytes{};
}

// Samples of `width` bytes with their byte order reversed; 1-byte samples get their top bit flipped.
Bytes as_wave(const Bytes& big_endian, unsigned width) {
    Bytes out(big_endian.size());
    for (size_t i = 0; i < big_endian.size(); i += width)
        for (unsigned k = 0; k < width; ++k) out[i + k] = big_endian[i + width - 1 - k] ^ (width == 1 ? 0x80 : 0);
    return out;
}

TEST(BlockEdges, EveryConverterForEveryWidth) {
    for (unsigned width : {1u, 2u, 3u, 4u, 8u}) {
        SCOPED_TRACE("width " + std::to_string(width));
        const uint64_t frames = legacy_conversion::block_frames(uint64_t{2} * width) + 17;
        const uint16_t bits = static_cast<uint16_t>(8 * width);
        const Bytes stereo = interleaved(frames, 2, width);
        const Bytes left = channel_pattern(frames, 0, width), right = channel_pattern(frames, 1, width);
        fixture::TempDir dir;
        write_file(dir / "in.wav", wav(2, 48000, bits, stereo));
        write_file(dir / "in.aiff", aiff({chunk("COMM", comm_body(2, static_cast<uint32_t>(frames), bits, 48000)),
                                          chunk("SSND", ssnd_body(stereo))}));

        ASSERT_EQ(SplitWave((dir / "in.wav").c_str(), (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
        EXPECT_EQ(data_of(dir / "l.wav"), left);
        EXPECT_EQ(data_of(dir / "r.wav"), right);

        ASSERT_EQ(CombineWave((dir / "c.wav").c_str(), 0, (dir / "l.wav").c_str(), (dir / "r.wav").c_str()), 1);
        EXPECT_EQ(data_of(dir / "c.wav"), stereo);

        ASSERT_EQ(ConvertAIFF2WAVE((dir / "in.aiff").c_str(), (dir / "a.wav").c_str()), 1);
        EXPECT_EQ(data_of(dir / "a.wav"), as_wave(stereo, width));

        ASSERT_EQ(SplitAIFF2WAVE((dir / "in.aiff").c_str(), (dir / "al.wav").c_str(), (dir / "ar.wav").c_str()), 1);
        EXPECT_EQ(data_of(dir / "al.wav"), as_wave(left, width));
        EXPECT_EQ(data_of(dir / "ar.wav"), as_wave(right, width));

        ASSERT_EQ(SplitAIFF2AIFF((dir / "in.aiff").c_str(), (dir / "l.aiff").c_str(), (dir / "r.aiff").c_str()), 1);
        const Bytes aiff_left = read_file(dir / "l.aiff");
        EXPECT_EQ(fixture::slice(aiff_left, 54, left.size()), left);
        const Bytes aiff_right = read_file(dir / "r.aiff");
        EXPECT_EQ(fixture::slice(aiff_right, 54, right.size()), right);
    }
}

}  // namespace

// The vector sample paths against plain byte loops: every width, with and without byte reversal
// and top-bit flip, for counts around the 16-frame group and at unaligned addresses.
#include <gtest/gtest.h>

#include <vector>

#include "aiff_samples.h"
#include "sample_shuffle.h"
#include "wave_samples.h"

using namespace vantrel::legacy;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t n, unsigned seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 37 + seed * 101 + (i >> 8));
    return b;
}

// Byte k of sample i, as the plain definition gives it.
uint8_t Converted(const uint8_t* sample, unsigned width, unsigned k, bool reverse, bool flip) {
    const uint8_t b = sample[reverse ? width - 1 - k : k];
    return flip ? b ^ 0x80 : b;
}

struct Config {
    unsigned width;
    bool reverse, flip;
};

std::vector<Config> Configs() {
    std::vector<Config> configs;
    for (unsigned width : {1u, 2u, 3u, 4u, 8u})
        for (bool reverse : {false, true})
            for (bool flip : {false, true}) configs.push_back({width, reverse, flip});
    return configs;
}

const size_t kCounts[] = {0, 1, 15, 16, 17, 31, 32, 33, 100, 4099};

TEST(SampleShuffle, DeinterleaveMatchesTheByteLoop) {
    for (const Config c : Configs())
        for (size_t count : kCounts)
            for (size_t offset : {0u, 1u, 5u}) {
                SCOPED_TRACE(testing::Message() << "width " << c.width << " reverse " << c.reverse << " flip " << c.flip
                                                << " count " << count << " offset " << offset);
                const Bytes frames = Pattern(offset + count * 2 * c.width, c.width);
                Bytes left(offset + count * c.width, 0xAA), right(left);
                const size_t done = FastDeinterleavePair(frames.data() + offset, count, c.width, c.reverse, c.flip,
                                                         left.data() + offset, right.data() + offset);
                ASSERT_LE(done, count);
                EXPECT_EQ(done % 16, 0u);
                for (size_t i = 0; i < done; ++i)
                    for (unsigned k = 0; k < c.width; ++k) {
                        const uint8_t* frame = frames.data() + offset + i * 2 * c.width;
                        ASSERT_EQ(left[offset + i * c.width + k], Converted(frame, c.width, k, c.reverse, c.flip));
                        ASSERT_EQ(right[offset + i * c.width + k],
                                  Converted(frame + c.width, c.width, k, c.reverse, c.flip));
                    }
                // Nothing past the frames it reports is touched.
                for (size_t i = offset + done * c.width; i < left.size(); ++i) ASSERT_EQ(left[i], 0xAA);
                for (size_t i = 0; i < offset; ++i) ASSERT_EQ(right[i], 0xAA);
            }
}

TEST(SampleShuffle, InterleaveAndReverseMatchTheByteLoops) {
    for (const Config c : Configs())
        for (size_t count : kCounts) {
            SCOPED_TRACE(testing::Message() << "width " << c.width << " flip " << c.flip << " count " << count);
            const Bytes left = Pattern(count * c.width + 1, 1), right = Pattern(count * c.width + 1, 2);
            Bytes frames(count * 2 * c.width + 1, 0xAA);
            const size_t woven =
                FastInterleavePair(left.data() + 1, right.data() + 1, count, c.width, frames.data() + 1);
            ASSERT_LE(woven, count);
            for (size_t i = 0; i < woven; ++i)
                for (unsigned k = 0; k < c.width; ++k) {
                    ASSERT_EQ(frames[1 + i * 2 * c.width + k], left[1 + i * c.width + k]);
                    ASSERT_EQ(frames[1 + i * 2 * c.width + c.width + k], right[1 + i * c.width + k]);
                }
            for (size_t i = 1 + woven * 2 * c.width; i < frames.size(); ++i) ASSERT_EQ(frames[i], 0xAA);

            const Bytes before = Pattern(count * c.width, 3);
            Bytes data = before;
            const size_t reversed = FastReverseSamples(data.data(), count, c.width, c.flip);
            ASSERT_LE(reversed, count);
            for (size_t i = 0; i < count; ++i)
                for (unsigned k = 0; k < c.width; ++k)
                    ASSERT_EQ(data[i * c.width + k], i < reversed
                                                         ? Converted(&before[i * c.width], c.width, k, true, c.flip)
                                                         : before[i * c.width + k]);
        }
}

// The callers put the vector part and the plain rest together: whole blocks give the same bytes
// as the plain definition for every AIFF coding.
TEST(SampleShuffle, ConvertersJoinTheVectorPartAndTheRest) {
    for (unsigned width : {1u, 2u, 3u, 4u, 8u})
        for (AiffCoding coding : {AiffCoding::BigEndianPcm, AiffCoding::LittleEndianPcm}) {
            SCOPED_TRACE(testing::Message()
                         << "width " << width << " sowt " << (coding == AiffCoding::LittleEndianPcm));
            const size_t frames = 37;
            const Bytes source = Pattern(frames * 2 * width, width);
            const bool to_wav_reverse = coding != AiffCoding::LittleEndianPcm;
            Bytes left(frames * width), right(frames * width);
            SplitStereoToWav(source.data(), frames, width, coding, left.data(), right.data());
            Bytes aiff_left(frames * width), aiff_right(frames * width), scratch = source;
            SplitStereoToAiff(scratch.data(), frames, width, coding, aiff_left.data(), aiff_right.data());
            Bytes whole = source;
            AiffSamplesToWav(whole.data(), frames * 2, width, coding);
            Bytes wave_left(frames * width), wave_right(frames * width), woven(frames * 2 * width);
            SplitPair(source.data(), frames, width, wave_left.data(), wave_right.data());
            InterleavePair(wave_left.data(), wave_right.data(), frames, width, woven.data());
            EXPECT_EQ(woven, source);
            for (size_t i = 0; i < frames; ++i)
                for (unsigned k = 0; k < width; ++k) {
                    const uint8_t* frame = &source[i * 2 * width];
                    const bool flip = width == 1;
                    ASSERT_EQ(left[i * width + k], Converted(frame, width, k, to_wav_reverse, flip));
                    ASSERT_EQ(right[i * width + k], Converted(frame + width, width, k, to_wav_reverse, flip));
                    ASSERT_EQ(whole[i * 2 * width + k], Converted(frame, width, k, to_wav_reverse, flip));
                    ASSERT_EQ(aiff_left[i * width + k], Converted(frame, width, k, !to_wav_reverse, false));
                    ASSERT_EQ(aiff_right[i * width + k], Converted(frame + width, width, k, !to_wav_reverse, false));
                    ASSERT_EQ(wave_left[i * width + k], frame[k]);
                    ASSERT_EQ(wave_right[i * width + k], frame[width + k]);
                }
        }
}

}  // namespace

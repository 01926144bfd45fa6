// The converters' sample work over the shared sample moves: whole blocks give the same bytes as the
// plain definition for every width and AIFF coding.
#include <gtest/gtest.h>

#include <vector>

#include "aiff_samples.h"
#include "sample_shuffle/sample_shuffle.h"

using namespace legacy_conversion;

namespace {

using Bytes = std::vector<uint8_t>;

// Deterministic bytes that differ by seed. The i >> 8 term shifts each run of 256 bytes, so i * 37
// does not repeat the same pattern every 256 bytes.
Bytes pattern(size_t n, unsigned seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 37 + size_t{seed} * 101 + (i >> 8));
    return b;
}

// Byte k of sample i, as the plain definition gives it.
uint8_t converted(const uint8_t* sample, unsigned width, unsigned k, bool reverse, bool flip) {
    // With reverse, byte k comes from the other end: width 3, k 0 reads sample[2]. With flip, the
    // top bit is toggled by XOR with 0x80.
    const uint8_t b = sample[reverse ? width - 1 - k : k];
    return flip ? b ^ 0x80 : b;
}

// The vector part and the plain rest together, as the converters call them.
TEST(SampleShuffle, ConvertersJoinTheVectorPartAndTheRest) {
    for (unsigned width : {1u, 2u, 3u, 4u, 8u})
        for (AiffCoding coding : {AiffCoding::big_endian_pcm, AiffCoding::little_endian_pcm}) {
            SCOPED_TRACE(testing::Message()
                         << "width " << width << " sowt " << (coding == AiffCoding::little_endian_pcm));
            // 37 frames is prime, so no block of 2 to 36 frames divides it, and each run leaves a
            // rest after its whole blocks.
            const size_t frames = 37;
            const Bytes source = pattern(frames * 2 * width, width);
            // Big-endian AIFF samples are reversed to reach WAV order; sowt samples are already
            // little-endian and are copied as they are.
            const bool to_wav_reverse = coding != AiffCoding::little_endian_pcm;
            Bytes left(frames * width), right(frames * width);
            split_stereo_to_wav(source.data(), frames, width, coding, left.data(), right.data());
            // split_stereo_to_aiff gets a copy, so source stays unchanged for the reference values
            // below whatever the call does to its input.
            Bytes aiff_left(frames * width), aiff_right(frames * width), scratch = source;
            split_stereo_to_aiff(scratch.data(), frames, width, coding, aiff_left.data(), aiff_right.data());
            Bytes whole = source;
            aiff_samples_to_wav(whole.data(), frames * 2, width, coding);
            Bytes wave_left(frames * width), wave_right(frames * width), woven(frames * 2 * width);
            sample_shuffle::deinterleave_pair(source.data(), frames, width, wave_left.data(), wave_right.data());
            sample_shuffle::interleave_pair(wave_left.data(), wave_right.data(), frames, width, woven.data());
            // Deinterleaving and then interleaving again must give back the source byte for byte.
            EXPECT_EQ(woven, source);
            for (size_t i = 0; i < frames; ++i)
                for (unsigned k = 0; k < width; ++k) {
                    const uint8_t* frame = &source[i * 2 * width];
                    // Only 8-bit WAV output has its top bit flipped. The AIFF outputs are never
                    // flipped and take the opposite reversal.
                    const bool flip = width == 1;
                    ASSERT_EQ(left[i * width + k], converted(frame, width, k, to_wav_reverse, flip));
                    ASSERT_EQ(right[i * width + k], converted(frame + width, width, k, to_wav_reverse, flip));
                    ASSERT_EQ(whole[i * 2 * width + k], converted(frame, width, k, to_wav_reverse, flip));
                    ASSERT_EQ(aiff_left[i * width + k], converted(frame, width, k, !to_wav_reverse, false));
                    ASSERT_EQ(aiff_right[i * width + k], converted(frame + width, width, k, !to_wav_reverse, false));
                    ASSERT_EQ(wave_left[i * width + k], frame[k]);
                    ASSERT_EQ(wave_right[i * width + k], frame[width + k]);
                }
        }
}

}  // namespace

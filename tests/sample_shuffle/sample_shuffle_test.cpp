// The sample moves against the byte-by-byte definition, with and without the vector path: every
// width with shuffles and two without, with and without byte reversal and top-bit flip, for counts
// around the 16-frame group and at unaligned addresses; frames of any channel count with a signal of
// its own in each channel, in buffers sized to the byte so the sanitizers see any touch past them.
#include <gtest/gtest.h>

#include <vector>

#include "sample_shuffle/sample_shuffle.h"

namespace {

using Bytes = std::vector<uint8_t>;
using sample_shuffle::Recode;

// Bytes vary with both index and seed, so two buffers made with different seeds differ. For
// example, seed 0 gives 0, 37, 74 and seed 1 gives 101, 138, 175. The i >> 8 term keeps byte i and
// byte i + 256 from matching, even though i * 37 repeats every 256 mod 256.
Bytes pattern(size_t n, unsigned seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 37 + size_t{seed} * 101 + (i >> 8));
    return b;
}

// Byte k of a recoded sample, as the definition gives it.
uint8_t recoded(const uint8_t* sample, unsigned width, unsigned k, Recode recode) {
    // Reversal picks the byte from the other end, so with width 3, k = 0 reads sample[2]. The flip
    // then toggles the top bit of that picked byte, so 0x12 becomes 0x92.
    const uint8_t b = sample[recode.reverse ? width - 1 - k : k];
    return recode.flip ? static_cast<uint8_t>(b ^ 0x80) : b;
}

// One case: a sample width and the recode options to apply at that width.
struct Config {
    unsigned width;
    Recode recode;
};

// There are 7 widths times 2 reverse settings times 2 flip settings, giving 28 configs; width 7 is
// not among them.
std::vector<Config> configs() {
    std::vector<Config> all;
    for (unsigned width : {1u, 2u, 3u, 4u, 5u, 6u, 8u})
        for (bool reverse : {false, true})
            for (bool flip : {false, true}) all.push_back({width, {reverse, flip}});
    return all;
}

// A count of 0 checks that nothing at all is written. 4099 frames run past 256 bytes, so the i >>
// 8 term in pattern takes effect.
const size_t kCounts[] = {0, 1, 15, 16, 17, 31, 32, 33, 100, 4099};
// Filler for every destination byte that must stay unwritten, so a stray write shows as a
// mismatch.
const uint8_t kUntouched = 0xAA;

// The operation as a whole and its plain loop alone.
struct Path {
    const char* name;
    bool plain;
};
// The name is only for the trace. plain selects the _plain function directly instead of the public
// entry point.
const Path kPaths[] = {{"chosen", false}, {"plain", true}};

TEST(SampleShuffle, DeinterleaveGivesTheDefinedBytes) {
    for (const Path path : kPaths)
        for (const Config c : configs())
            for (size_t count : kCounts)
                for (size_t offset : {0u, 1u, 5u}) {
                    SCOPED_TRACE(testing::Message()
                                 << path.name << " width " << c.width << " reverse " << c.recode.reverse << " flip "
                                 << c.recode.flip << " count " << count << " offset " << offset);
                    // Seeding with the width gives each width different content. For width 3,
                    // count 2 and offset 1, the buffer is 1 + 2 * 2 * 3 = 13 bytes.
                    const Bytes frames = pattern(offset + count * 2 * c.width, c.width);
                    // There are 16 spare bytes after the samples to catch overruns. right is a
                    // copy of left, so both start filled with kUntouched.
                    Bytes left(offset + count * c.width + 16, kUntouched), right(left);
                    // Both functions have the same signature, so the conditional yields one
                    // function pointer.
                    const auto deinterleave =
                        path.plain ? sample_shuffle::deinterleave_pair_plain : sample_shuffle::deinterleave_pair;
                    // Source and both destinations are shifted by the same offset, which makes the
                    // addresses unaligned when the offset is 1 or 5.
                    deinterleave(frames.data() + offset, count, c.width, left.data() + offset, right.data() + offset,
                                 c.recode);
                    for (size_t i = 0; i < count; ++i)
                        for (unsigned k = 0; k < c.width; ++k) {
                            // Frame i starts 2 * width * i bytes past the offset. Its left sample
                            // comes first and its right sample starts width bytes later.
                            const uint8_t* frame = frames.data() + offset + i * 2 * c.width;
                            ASSERT_EQ(left[offset + i * c.width + k], recoded(frame, c.width, k, c.recode));
                            ASSERT_EQ(right[offset + i * c.width + k], recoded(frame + c.width, c.width, k, c.recode));
                        }
                    // Nothing outside the samples is touched.
                    for (size_t i = 0; i < offset; ++i) ASSERT_EQ(left[i], kUntouched);
                    // This covers the 16 spare tail bytes of each destination.
                    for (size_t i = offset + count * c.width; i < left.size(); ++i) {
                        ASSERT_EQ(left[i], kUntouched);
                        ASSERT_EQ(right[i], kUntouched);
                    }
                }
}

TEST(SampleShuffle, InterleaveGivesTheDefinedBytes) {
    for (const Path path : kPaths)
        for (unsigned width : {1u, 2u, 3u, 4u, 5u, 6u, 8u})
            for (size_t count : kCounts) {
                SCOPED_TRACE(testing::Message() << path.name << " width " << width << " count " << count);
                // Each source is one byte longer and read from index 1, so the input is unaligned.
                // Seeds 1 and 2 keep left and right distinguishable.
                const Bytes left = pattern(count * width + 1, 1), right = pattern(count * width + 1, 2);
                // 17 extra bytes: one before the output start and 16 after its end.
                Bytes frames(count * 2 * width + 17, kUntouched);
                const auto interleave =
                    path.plain ? sample_shuffle::interleave_pair_plain : sample_shuffle::interleave_pair;
                interleave(left.data() + 1, right.data() + 1, count, width, frames.data() + 1);
                for (size_t i = 0; i < count; ++i)
                    for (unsigned k = 0; k < width; ++k) {
                        ASSERT_EQ(frames[1 + i * 2 * width + k], left[1 + i * width + k]);
                        ASSERT_EQ(frames[1 + i * 2 * width + width + k], right[1 + i * width + k]);
                    }
                ASSERT_EQ(frames[0], kUntouched);
                for (size_t i = 1 + count * 2 * width; i < frames.size(); ++i) ASSERT_EQ(frames[i], kUntouched);
            }
}

TEST(SampleShuffle, RecodeInPlaceGivesTheDefinedBytes) {
    for (const Path path : kPaths)
        for (const Config c : configs())
            for (size_t count : kCounts) {
                SCOPED_TRACE(testing::Message() << path.name << " width " << c.width << " reverse " << c.recode.reverse
                                                << " flip " << c.recode.flip << " count " << count);
                // The 16 bytes past the samples must come through the call unchanged.
                const Bytes before = pattern(count * c.width + 16, 3);
                Bytes data = before;
                // Recoding works in place; there is no separate output buffer.
                const auto recode = path.plain ? sample_shuffle::recode_samples_plain : sample_shuffle::recode_samples;
                recode(data.data(), count, c.width, c.recode);
                for (size_t i = 0; i < count; ++i)
                    for (unsigned k = 0; k < c.width; ++k)
                        ASSERT_EQ(data[i * c.width + k], recoded(&before[i * c.width], c.width, k, c.recode));
                for (size_t i = count * c.width; i < data.size(); ++i) ASSERT_EQ(data[i], before[i]);
            }
}

// Sample i of channel c, as the multichannel cases lay them out: each channel a signal of its own.
uint8_t signal(size_t channel, size_t i, size_t k) {
    // The channel * 61 term separates channels at the same sample. For example, channel 0, sample
    // 0, byte 0 is 1, and channel 1 at the same place is 62.
    return static_cast<uint8_t>(channel * 61 + i * 7 + k * 3 + 1 + (i >> 8));
}

const unsigned kWidths[] = {1, 2, 3, 4, 5, 8};
// The count of 300 passes 256, so the i >> 8 term in signal matters.
const size_t kFrameCounts[] = {0, 1, 2, 17, 300};

TEST(SampleShuffle, DeinterleaveSplitsEveryChannel) {
    for (unsigned channels : {1u, 2u, 3u, 5u, 6u})
        for (unsigned width : kWidths)
            for (size_t count : kFrameCounts) {
                SCOPED_TRACE(testing::Message()
                             << channels << " channels, width " << width << ", " << count << " frames");
                // The frame buffer has no slack, so any read past it falls outside the allocation.
                Bytes frames(count * channels * width);
                for (size_t i = 0; i < count; ++i)
                    for (unsigned c = 0; c < channels; ++c)
                        for (unsigned k = 0; k < width; ++k) frames[(i * channels + c) * width + k] = signal(c, i, k);
                // The runs one after another in one buffer: a byte written past a run lands on the next.
                Bytes planes(channels * count * width + 1, kUntouched);
                // Run c begins c * count * width bytes into planes. With a count of 0, every run
                // points at the start.
                std::vector<uint8_t*> runs;
                for (unsigned c = 0; c < channels; ++c) runs.push_back(planes.data() + c * count * width);
                sample_shuffle::deinterleave(frames.data(), count, width, runs);
                for (unsigned c = 0; c < channels; ++c)
                    for (size_t i = 0; i < count; ++i)
                        for (unsigned k = 0; k < width; ++k)
                            ASSERT_EQ(runs[c][i * width + k], signal(c, i, k)) << "channel " << c << " sample " << i;
                // This is the single byte after the last run.
                ASSERT_EQ(planes.back(), kUntouched);
            }
}

TEST(SampleShuffle, InterleaveWeavesEverySourceInOrder) {
    // Each inner list gives the channel count of one source. {0, 1, 1} includes a source with no
    // channels, which must contribute nothing.
    const std::vector<std::vector<unsigned>> shapes = {{1},       {1, 1}, {1, 1, 1}, {2, 1},
                                                       {1, 2, 3}, {4},    {2, 2},    {0, 1, 1}};
    for (const auto& shape : shapes)
        for (unsigned kept : {0u, 2u})
            for (unsigned width : kWidths)
                for (size_t count : kFrameCounts) {
                    // total is the number of channels filled by all sources together.
                    unsigned total = 0;
                    for (unsigned n : shape) total += n;
                    // The kept channels sit after the source channels in each frame and must stay
                    // kUntouched. The call without a frame channel count is used only when kept is
                    // 0, that is, when the frame holds exactly total channels.
                    const unsigned frame_channels = total + kept;
                    SCOPED_TRACE(testing::Message()
                                 << shape.size() << " sources, " << total << " channels into " << frame_channels
                                 << ", width " << width << ", " << count << " frames");
                    // Each source its own buffer of its exact size; channel numbers run over all sources.
                    std::vector<Bytes> sources;
                    std::vector<sample_shuffle::Frames> frames_of;
                    unsigned first = 0;
                    for (unsigned n : shape) {
                        // Each source buffer is exactly count * n * width bytes, with no slack.
                        Bytes& source = sources.emplace_back(count * n * width);
                        for (size_t i = 0; i < count; ++i)
                            for (unsigned c = 0; c < n; ++c)
                                for (unsigned k = 0; k < width; ++k)
                                    source[(i * n + c) * width + k] = signal(first + c, i, k);
                        // first carries channel numbering across sources. For shape {1, 2, 3}, the
                        // sources hold channels 0, then 1 and 2, then 3 to 5.
                        first += n;
                    }
                    // Each Frames entry pairs a source's data pointer with its channel count.
                    for (size_t s = 0; s < shape.size(); ++s) frames_of.push_back({sources[s].data(), shape[s]});
                    // The output is exact in size and prefilled, so unwritten kept channels can be
                    // detected.
                    Bytes frames(count * frame_channels * width, kUntouched);
                    if (kept == 0)
                        sample_shuffle::interleave(frames_of, count, width, frames.data());
                    else
                        sample_shuffle::interleave(frames_of, count, width, frames.data(), frame_channels);
                    // Channels below total must hold their signal; any channel at or above it must
                    // still be kUntouched.
                    for (size_t i = 0; i < count; ++i)
                        for (unsigned c = 0; c < frame_channels; ++c)
                            for (unsigned k = 0; k < width; ++k)
                                ASSERT_EQ(frames[(i * frame_channels + c) * width + k],
                                          c < total ? signal(c, i, k) : kUntouched)
                                    << "frame " << i << " channel " << c;
                }
}

}  // namespace

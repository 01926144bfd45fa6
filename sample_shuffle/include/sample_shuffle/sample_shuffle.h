// Moving samples of `width` bytes between frames and channel runs, and recoding their bytes on the
// way. Stereo frames and two channel runs: whole groups of 16 frames (or samples) of 1, 2, 3, 4 or 8
// bytes go through SSSE3 byte shuffles when the processor has them (asked once, at the first call);
// the rest, and everything on a processor without them, through a plain loop that gives the same
// bytes. Frames of any channel count go through plain loops, stereo through the shuffles. Every move
// touches the samples it names and nothing else: no buffer needs room past its last sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sample_shuffle {

// What happens to each sample's bytes on the way.
struct Recode {
    bool reverse = false;  // reverse the byte order (big- and little-endian)
    bool flip = false;     // invert the top bit of every byte (8-bit samples: signed and unsigned)
};

// Splits `count` stereo frames into their left and right samples.
void deinterleave_pair(const uint8_t* frames, std::size_t count, unsigned width, uint8_t* left, uint8_t* right,
                       Recode recode = {});

// Writes `count` frames of (left sample, right sample).
void interleave_pair(const uint8_t* left, const uint8_t* right, std::size_t count, unsigned width, uint8_t* frames);

// Recodes `count` samples in place.
void recode_samples(uint8_t* data, std::size_t count, unsigned width, Recode recode);

// Frames of `channels` samples each, one after another.
struct Frames {
    const uint8_t* samples;
    unsigned channels;
};

// Splits `count` frames of runs.size() samples into one run of samples per channel.
void deinterleave(const uint8_t* frames, std::size_t count, unsigned width, std::span<uint8_t* const> runs);

// Writes `count` frames of `frame_channels` samples: each takes every source's samples of that frame
// in source order, from its first sample on. Samples past the sources' (frame_channels larger than
// the sources' channels together) stay as they are; frame_channels is never taken as fewer.
void interleave(std::span<const Frames> sources, std::size_t count, unsigned width, uint8_t* frames,
                unsigned frame_channels);
// The same into frames of just the sources' channels.
void interleave(std::span<const Frames> sources, std::size_t count, unsigned width, uint8_t* frames);

// The plain loops alone, as a processor without the shuffles runs them.
void deinterleave_pair_plain(const uint8_t* frames, std::size_t count, unsigned width, uint8_t* left, uint8_t* right,
                             Recode recode = {});
void interleave_pair_plain(const uint8_t* left, const uint8_t* right, std::size_t count, unsigned width,
                           uint8_t* frames);
void recode_samples_plain(uint8_t* data, std::size_t count, unsigned width, Recode recode);

}  // namespace sample_shuffle

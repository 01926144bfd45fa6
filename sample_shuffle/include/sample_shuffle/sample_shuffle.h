// Moving samples of `width` bytes between stereo frames and two channel runs, and recoding their
// bytes on the way. Whole groups of 16 frames (or samples) of 1, 2, 3, 4 or 8 bytes go through
// SSSE3 byte shuffles when the processor has them (asked once, at the first call); the rest, and
// everything on a processor without them, through a plain loop that gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The plain loops alone, as a processor without the shuffles runs them.
void deinterleave_pair_plain(const uint8_t* frames, std::size_t count, unsigned width, uint8_t* left, uint8_t* right,
                             Recode recode = {});
void interleave_pair_plain(const uint8_t* left, const uint8_t* right, std::size_t count, unsigned width,
                           uint8_t* frames);
void recode_samples_plain(uint8_t* data, std::size_t count, unsigned width, Recode recode);

}  // namespace sample_shuffle

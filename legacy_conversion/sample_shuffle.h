// Vector paths for the sample loops of the converters: splitting stereo frames into two channels,
// interleaving two channels into frames, and reversing the byte order of samples. Each works on
// whole groups of 16 frames (or samples) with byte shuffles where the processor has them, and
// returns how many it handled; the caller's plain loop does the rest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel::legacy {

// Splits stereo frames of `width`-byte samples into `left` and `right`; reverse reverses each
// sample's bytes, flip inverts the top bit of every byte (for 1-byte samples).
std::size_t FastDeinterleavePair(const uint8_t* frames, std::size_t count, unsigned width, bool reverse, bool flip,
                                 uint8_t* left, uint8_t* right);

// Writes frames of (left sample, right sample).
std::size_t FastInterleavePair(const uint8_t* left, const uint8_t* right, std::size_t count, unsigned width,
                               uint8_t* frames);

// Reverses the bytes of each sample in place; flip as above.
std::size_t FastReverseSamples(uint8_t* data, std::size_t count, unsigned width, bool flip);

}  // namespace vantrel::legacy

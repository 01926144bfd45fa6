// Moving samples between interleaved frames and per-channel runs, copied byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel::legacy {

// Copies sample `channel` of each of `frames` interleaved frames into `out`, in frame order.
void GatherSamples(const uint8_t* interleaved, size_t frames, unsigned channels, unsigned width, unsigned channel,
                   uint8_t* out);

// Splits `frames` stereo frames into their left and right samples.
void SplitPair(const uint8_t* interleaved, size_t frames, unsigned width, uint8_t* left, uint8_t* right);

// Writes `frames` frames of (left sample, right sample) into `out`.
void InterleavePair(const uint8_t* left, const uint8_t* right, size_t frames, unsigned width, uint8_t* out);

}  // namespace vantrel::legacy

// Block-wise sample work of the AIFF converters: byte order, 8-bit sign and the stereo split.
#pragma once

#include <cstddef>
#include <cstdint>

#include "aiff_format.h"

namespace legacy_conversion {

// Rewrites `count` samples of `width` bytes in place into WAV's encoding: little-endian, and
// 8-bit samples unsigned. 'sowt' data is already little-endian and keeps its byte order.
void aiff_samples_to_wav(uint8_t* data, std::size_t count, unsigned width, AiffCoding coding);

// Rewrites `count` samples in place into plain AIFF's big-endian order (only 'sowt' changes).
void aiff_samples_to_big_endian(uint8_t* data, std::size_t count, unsigned width, AiffCoding coding);

// Splits `frames` two-channel AIFF frames into `left` and `right` in one pass, turning each
// sample into WAV's encoding (the split's hot loop).
void split_stereo_to_wav(const uint8_t* interleaved, std::size_t frames, unsigned width, AiffCoding coding,
                         uint8_t* left, uint8_t* right);

// Splits `frames` two-channel AIFF frames into `left` and `right` in plain AIFF's big-endian
// order (the AIFF splitter's hot loop).
void split_stereo_to_aiff(const uint8_t* interleaved, std::size_t frames, unsigned width, AiffCoding coding,
                          uint8_t* left, uint8_t* right);

}  // namespace legacy_conversion

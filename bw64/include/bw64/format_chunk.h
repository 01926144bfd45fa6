// The "fmt " chunk: integer PCM only (tag 1, or WAVE_FORMAT_EXTENSIBLE with the PCM sub-format).
#pragma once

#include <cstdint>
#include <vector>

#include "chunk_walk/format_chunk.h"

namespace bw64 {

struct PcmFormat {
    uint16_t channels = 0;
    uint32_t sample_rate = 0;
    uint16_t bits_per_sample = 0;

    uint16_t bytes_per_sample() const { return static_cast<uint16_t>(bits_per_sample / 8); }
    uint32_t block_align() const { return static_cast<uint32_t>(channels) * bytes_per_sample(); }
};

// Throws Error for anything but 16, 24 or 32-bit integer PCM with a consistent block align.
PcmFormat parse_format_chunk(const std::vector<uint8_t>& body);

// The fields of the WAVE_FORMAT_PCM body that describes `format`, for chunk_walk's encoder.
chunk_walk::FormatChunk pcm_format_fields(const PcmFormat& format);

}  // namespace bw64

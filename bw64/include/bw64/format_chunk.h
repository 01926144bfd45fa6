// The "fmt " chunk: integer PCM only (tag 1, or WAVE_FORMAT_EXTENSIBLE with the PCM sub-format).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

// The 16-byte WAVE_FORMAT_PCM body.
std::array<uint8_t, 16> format_chunk_body(const PcmFormat& format);

}  // namespace bw64

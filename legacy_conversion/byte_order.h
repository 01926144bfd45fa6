// Byte order primitives: big-endian 32-bit fields, the sample widths the converters move, and the
// 80-bit extended sample rate of AIFF as a whole number of hertz. Samples are reversed by
// sample_shuffle, other fields read and written with chunk_walk/byte_order.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace legacy_conversion {

// ---- fields in memory ------------------------------------------------------------------------------
uint32_t ReadUInt32BE(const uint8_t* p);
void WriteUInt32BE(uint32_t value, uint8_t* p);

// ---- sample widths ---------------------------------------------------------------------------------
// Bytes per sample for a bit depth: (bits + 7) / 8.
unsigned bytes_per_sample(unsigned bits_per_sample);
// 1, 2, 3, 4 and 8 bytes are the widths the converters move.
bool is_supported_sample_width(unsigned bytes_per_sample);

// ---- 80-bit extended sample rate -------------------------------------------------------------------
inline constexpr size_t kExtendedSize = 10;
// Whole hertz from the 10 bytes: only the exponent's low byte and the mantissa's upper 32 bits count;
// the first discarded bit rounds (a half goes up).
uint32_t ExtendedToRate(const uint8_t* extended);
// The 10 bytes for a whole rate: byte 0 is 0x40, bytes 6 to 9 are zero.
void RateToExtended(uint8_t* extended, uint32_t rate);

}  // namespace legacy_conversion

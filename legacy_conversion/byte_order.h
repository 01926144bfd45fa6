// Byte order primitives: little- and big-endian fields, per-sample byte reversal for the widths the
// converters support, and the 80-bit extended sample rate of AIFF as a whole number of hertz.
#pragma once

#include <cstddef>
#include <cstdint>

namespace legacy_conversion {

class ByteStream;

// ---- fields in memory (other widths and orders: chunk_walk/byte_order.h) ---------------------------
uint32_t ReadUInt32BE(const uint8_t* p);
void WriteUInt32BE(uint32_t value, uint8_t* p);
uint32_t read_uint32_le(const uint8_t* p);

// ---- one sample, reversed in place (the host is little-endian, so always reversed) ---------------
void SwapSample8(uint8_t* sample);
void SwapSample16(uint8_t* sample);
void SwapSample24(uint8_t* sample);
void SwapSample32(uint8_t* sample);
void SwapSample64(uint8_t* sample);

using SampleSwap = void (*)(uint8_t*);
// The reversal for a sample width in bytes, or nullptr for a width the converters refuse.
SampleSwap swap_for_width(unsigned bytes_per_sample);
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

// ---- fields read from a stream -----------------------------------------------------------------
// Reads 10 bytes into a zeroed buffer (a short read leaves the rest zero) and decodes them.
uint32_t ReadExtendedRate(ByteStream& in);
// Read 2 or 4 big-endian bytes into *value; return how many bytes came (a short read leaves the
// missing low-order bytes zero).
size_t ReadUInt16BE(uint16_t* value, ByteStream& in);
size_t ReadUInt32BEFromFile(uint32_t* value, ByteStream& in);

}  // namespace legacy_conversion

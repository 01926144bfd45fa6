// Conversion between little-endian integer PCM (16, 24, 32 bits) and floating-point samples in
// [-1, 1), one parallel loop per run.
//
// Decoding divides by 2^(bits-1) and encoding multiplies by the same power of two, truncating
// toward zero and clamping to the integer range, so an integer sample that is decoded and encoded
// at the same width comes back bit-identical. 16 and 24-bit samples are exact in float; 32-bit
// samples are exact only in double, so callers carrying 32-bit audio use the double overloads.
#pragma once

#include <cstdint>

namespace norvelle {

// Throw MuxError("unsupported number of bits: N") for widths other than 16, 24 and 32, before
// touching any sample.
void pcm_to_float(const uint8_t* pcm, float* out, uint64_t count, uint16_t bits);
void pcm_to_float(const uint8_t* pcm, double* out, uint64_t count, uint16_t bits);
void float_to_pcm(const float* in, uint8_t* pcm, uint64_t count, uint16_t bits);
void float_to_pcm(const double* in, uint8_t* pcm, uint64_t count, uint16_t bits);

}  // namespace norvelle

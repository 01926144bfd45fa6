/*
 * Converts between stored bytes and numbers: big-endian 32-bit fields through chunk_walk, byte
 * counts for bit depths, and a whole-hertz rate to and from the 10-byte extended form, whose
 * exponent byte and mantissa ExtendedToRate shifts back.
 */
#include "byte_order.h"

#include <cstring>

#include "chunk_walk/byte_order.h"

namespace legacy_conversion {

uint32_t ReadUInt32BE(const uint8_t* p) { return chunk_walk::be32(p); }

void WriteUInt32BE(uint32_t value, uint8_t* p) { chunk_walk::store_be(p, value, 4); }

// Rounds up to whole bytes: 12 bits gives 19 / 8 = 2, 24 bits gives 3.
unsigned bytes_per_sample(unsigned bits_per_sample) { return (bits_per_sample + 7) / 8; }

bool is_supported_sample_width(unsigned bytes_per_sample) {
    switch (bytes_per_sample) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
            return true;
        default:
            return false;
    }
}

uint32_t ExtendedToRate(const uint8_t* extended) {
    uint32_t mantissa = ReadUInt32BE(extended + 2);
    // The count wraps as an 8-bit value: exponents from 2^32 up give 255 or so, which clears m.
    const uint8_t places = static_cast<uint8_t>(30 - extended[1]);
    uint32_t last_out = 0;
    // Each pass drops one bit and keeps it in last_out, which the return adds back as the rounding
    // step.
    for (unsigned i = 0; i < places; ++i) {
        last_out = mantissa & 1u;
        mantissa >>= 1;
    }
    return mantissa + last_out;
}

void RateToExtended(uint8_t* extended, uint32_t rate) {
    std::memset(extended, 0, kExtendedSize);
    uint8_t exponent = 0;
    // Counts the bits of rate >> 2: for 44100, 11025 has 14 bits, so byte 1 is 14; the mantissa
    // becomes 44100 << 16, and ExtendedToRate shifts 30 - 14 = 16 places to get 44100 back.
    for (uint32_t b = rate >> 2; b != 0; b >>= 1) ++exponent;
    extended[0] = 0x40;
    extended[1] = exponent;
    uint32_t normalised = rate;
    for (int i = 0; i < 32 && (normalised & 0x80000000u) == 0 && normalised != 0; ++i) normalised <<= 1;
    WriteUInt32BE(normalised, extended + 2);
}

}  // namespace legacy_conversion

/*
 * Converts between little-endian 16, 24 and 32-bit integer PCM and float or double samples. Every
 * public overload goes through decode or encode, which check the width once and then run one
 * parallel loop. In that loop each sub-range calls the routine for its width over its own indices.
 * Sample i always sits at byte i times the width in bytes, so two sub-ranges never touch the same
 * byte.
 */
#include "pcm_convert.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "mux_error.h"
#include "parallel.h"

namespace norvelle {
namespace {

// Called before the parallel loop starts, so an unsupported width throws before any sample is read
// or written.
void check_width(uint16_t bits) {
    if (bits != 16 && bits != 24 && bits != 32) throw MuxError("unsupported number of bits: " + std::to_string(bits));
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);  // x86-64 is little-endian, like the files
    return v;
}
inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// ---- decoding: the integer, placed in the top bits of an int32 for 24 bits, times 2^-(bits-1)
// (2^-31 for the top-aligned 24-bit value). Every 16 and 24-bit value is exact in float.

template <typename Sample>
void decode16(const uint8_t* pcm, Sample* out, uint64_t begin, uint64_t end) {
    // This is 2^-15, so 32767 decodes to 32767/32768 and -32768 decodes to exactly -1.
    const Sample scale = Sample(1.0 / 32768.0);
    for (uint64_t i = begin; i < end; ++i) {
        int16_t v;
        std::memcpy(&v, pcm + 2 * i, 2);
        out[i] = static_cast<Sample>(v) * scale;
    }
}

template <typename Sample>
void decode24(const uint8_t* pcm, Sample* out, uint64_t begin, uint64_t end) {
    const Sample scale = Sample(1.0 / 2147483648.0);
    auto one = [&](uint64_t i) {
        const uint8_t* p = pcm + 3 * i;
        // The three bytes go to bits 8..31, so the top byte carries the sign; bytes 00 00 80 give
        // 0x80000000, which decodes to -1.
        const uint32_t top = (uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 24);
        out[i] = static_cast<Sample>(static_cast<int32_t>(top)) * scale;
    };
    uint64_t i = begin;
    // Single samples run until the index is a multiple of four, so groups of four always start at
    // such an index whatever the sub-range's start.
    for (; i < end && (i & 3); ++i) one(i);
    // Four samples are twelve bytes: three 32-bit loads instead of twelve byte loads.
    for (; i + 4 <= end; i += 4) {
        const uint8_t* p = pcm + 3 * i;
        const uint32_t w0 = load32(p), w1 = load32(p + 4), w2 = load32(p + 8);
        out[i] = static_cast<Sample>(static_cast<int32_t>(w0 << 8)) * scale;
        // Sample i+1 takes byte 3 (the top byte of w0, moved to bits 8..15) and bytes 4 and 5 (the
        // low half of w1, moved to bits 16..31); sample i+2 takes bytes 6 and 7 from w1 and byte 8
        // from w2.
        out[i + 1] = static_cast<Sample>(static_cast<int32_t>(((w0 >> 16) & 0xFF00u) | (w1 << 16))) * scale;
        out[i + 2] = static_cast<Sample>(static_cast<int32_t>(((w1 >> 8) & 0xFFFF00u) | (w2 << 24))) * scale;
        out[i + 3] = static_cast<Sample>(static_cast<int32_t>(w2 & 0xFFFFFF00u)) * scale;
    }
    for (; i < end; ++i) one(i);
}

template <typename Sample>
void decode32(const uint8_t* pcm, Sample* out, uint64_t begin, uint64_t end) {
    const Sample scale = Sample(1.0 / 2147483648.0);
    for (uint64_t i = begin; i < end; ++i)
        out[i] = static_cast<Sample>(static_cast<int32_t>(load32(pcm + 4 * i))) * scale;  // float: nearest first
}

// ---- encoding: times 2^(bits-1), truncated toward zero, clamped to the integer range. The
// product is exact (a power of two), so a decoded sample returns to its integer. 32-bit
// products are formed in double, where they are exact too.

template <int Bits, typename Sample>
inline int32_t quantize(Sample x) {
    using Wide = std::conditional_t<Bits == 32, double, Sample>;
    // At 32 bits the top, 2^31-1, is not exact in float, hence the double type chosen above; at 16
    // and 24 bits both limits are exact in the sample type.
    constexpr double kTop = static_cast<double>((1ll << (Bits - 1)) - 1);
    constexpr double kBottom = -static_cast<double>(1ll << (Bits - 1));
    Wide y = static_cast<Wide>(x);
    y = y == y ? y * Wide(-kBottom) : Wide(0);  // NaN becomes silence
    // Clamping happens after scaling: at 16 bits, 1.0 gives 32768, which is clamped to 32767,
    // while -1.0 gives -32768 and stays; 0.5 gives 16384.
    y = y > Wide(kTop) ? Wide(kTop) : y;
    y = y < Wide(kBottom) ? Wide(kBottom) : y;
    // The conversion truncates toward zero, so -0.3 after scaling becomes 0.
    return static_cast<int32_t>(y);
}

template <typename Sample>
void encode16(const Sample* in, uint8_t* pcm, uint64_t begin, uint64_t end) {
    for (uint64_t i = begin; i < end; ++i) {
        const int16_t v = static_cast<int16_t>(quantize<16>(in[i]));
        std::memcpy(pcm + 2 * i, &v, 2);
    }
}

template <typename Sample>
void encode24(const Sample* in, uint8_t* pcm, uint64_t begin, uint64_t end) {
    auto one = [&](uint64_t i) {
        // No mask is needed here, because each byte is taken separately and the top byte is
        // dropped.
        const uint32_t v = static_cast<uint32_t>(quantize<24>(in[i]));
        uint8_t* p = pcm + 3 * i;
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    };
    uint64_t i = begin;
    for (; i < end && (i & 3); ++i) one(i);
    for (; i + 4 <= end; i += 4) {
        // Masked to 24 bits because a negative value has sign bits set in its top byte, which the
        // shifts below would otherwise OR into the next sample's bytes.
        const uint32_t v0 = static_cast<uint32_t>(quantize<24>(in[i])) & 0xFFFFFFu;
        const uint32_t v1 = static_cast<uint32_t>(quantize<24>(in[i + 1])) & 0xFFFFFFu;
        const uint32_t v2 = static_cast<uint32_t>(quantize<24>(in[i + 2])) & 0xFFFFFFu;
        const uint32_t v3 = static_cast<uint32_t>(quantize<24>(in[i + 3])) & 0xFFFFFFu;
        uint8_t* p = pcm + 3 * i;
        // The three stores pack the four samples' twelve bytes and stay inside the group, so no
        // neighbouring sample's byte is written.
        store32(p, v0 | (v1 << 24));
        store32(p + 4, (v1 >> 8) | (v2 << 16));
        store32(p + 8, (v2 >> 16) | (v3 << 8));
    }
    for (; i < end; ++i) one(i);
}

template <typename Sample>
void encode32(const Sample* in, uint8_t* pcm, uint64_t begin, uint64_t end) {
    for (uint64_t i = begin; i < end; ++i) store32(pcm + 4 * i, static_cast<uint32_t>(quantize<32>(in[i])));
}

template <typename Sample>
void decode(const uint8_t* pcm, Sample* out, uint64_t count, uint16_t bits) {
    check_width(bits);
    parallel_indices(count, [=](uint64_t begin, uint64_t end) {
        if (bits == 16)
            decode16(pcm, out, begin, end);
        else if (bits == 24)
            decode24(pcm, out, begin, end);
        else
            decode32(pcm, out, begin, end);
    });
}

template <typename Sample>
void encode(const Sample* in, uint8_t* pcm, uint64_t count, uint16_t bits) {
    check_width(bits);
    parallel_indices(count, [=](uint64_t begin, uint64_t end) {
        if (bits == 16)
            encode16(in, pcm, begin, end);
        else if (bits == 24)
            encode24(in, pcm, begin, end);
        else
            encode32(in, pcm, begin, end);
    });
}

}  // namespace

void pcm_to_float(const uint8_t* pcm, float* out, uint64_t count, uint16_t bits) { decode(pcm, out, count, bits); }
void pcm_to_float(const uint8_t* pcm, double* out, uint64_t count, uint16_t bits) { decode(pcm, out, count, bits); }
void float_to_pcm(const float* in, uint8_t* pcm, uint64_t count, uint16_t bits) { encode(in, pcm, count, bits); }
void float_to_pcm(const double* in, uint8_t* pcm, uint64_t count, uint16_t bits) { encode(in, pcm, count, bits); }

}  // namespace norvelle

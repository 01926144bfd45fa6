#include "pcm_convert.h"

#include <cmath>
#include <cstring>
#include <string>

#include "mux_error.h"
#include "parallel.h"

namespace norvelle {
namespace {

void check_width(uint16_t bits) {
    if (bits != 16 && bits != 24 && bits != 32) throw MuxError("unsupported number of bits: " + std::to_string(bits));
}

inline int32_t load(const uint8_t* p, int bytes) {
    switch (bytes) {
    case 2:
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    case 3:  // into the top three bytes, so the sign lands in bit 31
        return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                    (static_cast<uint32_t>(p[2]) << 24));
    default:
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
}

template <typename Sample>
void decode(const uint8_t* pcm, Sample* out, uint64_t count, uint16_t bits) {
    check_width(bits);
    const int bytes = bits / 8;
    // 24-bit samples sit in the top of an int32, so they share the 32-bit scale.
    const Sample scale = bits == 16 ? Sample(1.0 / 32768.0) : Sample(1.0 / 2147483648.0);
    parallel_indices(count, [=](uint64_t begin, uint64_t end) {
        for (uint64_t i = begin; i < end; ++i) out[i] = static_cast<Sample>(load(pcm + i * bytes, bytes)) * scale;
    });
}

template <int Bytes, typename Sample>
void encode_width(const Sample* in, uint8_t* pcm, uint64_t count) {
    constexpr double scale = static_cast<double>(1ll << (Bytes * 8 - 1));
    constexpr int64_t top = (1ll << (Bytes * 8 - 1)) - 1;
    constexpr int64_t bottom = -(1ll << (Bytes * 8 - 1));
    parallel_indices(count, [=](uint64_t begin, uint64_t end) {
        for (uint64_t i = begin; i < end; ++i) {
            double x = static_cast<double>(in[i]);
            x = x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x);
            if (std::isnan(x)) x = 0.0;
            int64_t v = static_cast<int64_t>(x * scale);  // truncates toward zero
            v = v > top ? top : (v < bottom ? bottom : v);
            uint8_t* p = pcm + i * Bytes;
            for (int k = 0; k < Bytes; ++k) p[k] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * k));
        }
    });
}

template <typename Sample>
void encode(const Sample* in, uint8_t* pcm, uint64_t count, uint16_t bits) {
    check_width(bits);
    if (bits == 16)
        encode_width<2>(in, pcm, count);
    else if (bits == 24)
        encode_width<3>(in, pcm, count);
    else
        encode_width<4>(in, pcm, count);
}

}  // namespace

void pcm_to_float(const uint8_t* pcm, float* out, uint64_t count, uint16_t bits) { decode(pcm, out, count, bits); }
void pcm_to_float(const uint8_t* pcm, double* out, uint64_t count, uint16_t bits) { decode(pcm, out, count, bits); }
void float_to_pcm(const float* in, uint8_t* pcm, uint64_t count, uint16_t bits) { encode(in, pcm, count, bits); }
void float_to_pcm(const double* in, uint8_t* pcm, uint64_t count, uint16_t bits) { encode(in, pcm, count, bits); }

}  // namespace norvelle

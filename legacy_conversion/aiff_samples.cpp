#include "aiff_samples.h"

#include <cstring>
#include <utility>

namespace vantrel::legacy {
namespace {

void ReverseEach(uint8_t* data, std::size_t count, unsigned width) {
    switch (width) {
        case 2:
            for (std::size_t i = 0; i < count; ++i, data += 2) std::swap(data[0], data[1]);
            break;
        case 3:
            for (std::size_t i = 0; i < count; ++i, data += 3) std::swap(data[0], data[2]);
            break;
        case 4:
            for (std::size_t i = 0; i < count; ++i, data += 4) {
                uint32_t v;
                std::memcpy(&v, data, 4);
                v = __builtin_bswap32(v);
                std::memcpy(data, &v, 4);
            }
            break;
        case 8:
            for (std::size_t i = 0; i < count; ++i, data += 8) {
                uint64_t v;
                std::memcpy(&v, data, 8);
                v = __builtin_bswap64(v);
                std::memcpy(data, &v, 8);
            }
            break;
        default:  // one byte has no order
            break;
    }
}

template <unsigned Width>
void GatherFixed(const uint8_t* in, std::size_t frames, std::size_t stride, uint8_t* out) {
    for (std::size_t i = 0; i < frames; ++i, in += stride, out += Width) std::memcpy(out, in, Width);
}

}  // namespace

void AiffSamplesToWav(uint8_t* data, std::size_t count, unsigned width, AiffCoding coding) {
    if (width == 1) {
        // AIFF stores 8-bit samples signed, WAV unsigned: 0x80 becomes 0x00, 0x00 becomes 0x80.
        for (std::size_t i = 0; i < count; ++i) data[i] ^= 0x80;
        return;
    }
    if (coding != AiffCoding::LittleEndianPcm) ReverseEach(data, count, width);
}

void AiffSamplesToBigEndian(uint8_t* data, std::size_t count, unsigned width, AiffCoding coding) {
    if (coding == AiffCoding::LittleEndianPcm) ReverseEach(data, count, width);
}

void GatherChannel(const uint8_t* interleaved, std::size_t frames, unsigned channels, unsigned width,
                   unsigned channel, uint8_t* out) {
    const std::size_t stride = std::size_t{channels} * width;
    const uint8_t* in = interleaved + std::size_t{channel} * width;
    switch (width) {
        case 1: GatherFixed<1>(in, frames, stride, out); break;
        case 2: GatherFixed<2>(in, frames, stride, out); break;
        case 3: GatherFixed<3>(in, frames, stride, out); break;
        case 4: GatherFixed<4>(in, frames, stride, out); break;
        case 8: GatherFixed<8>(in, frames, stride, out); break;
        default:
            for (std::size_t i = 0; i < frames; ++i, in += stride, out += width) std::memcpy(out, in, width);
    }
}

}  // namespace vantrel::legacy

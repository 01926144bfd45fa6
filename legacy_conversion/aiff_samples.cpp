#include "aiff_samples.h"

#include <cstring>
#include <utility>

#include "sample_shuffle.h"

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

// One sample into WAV's encoding: reversed (Reverse) and/or with its top bit inverted (Flip, 8-bit).
template <unsigned Width, bool Reverse, bool Flip>
inline void ConvertOne(const uint8_t* in, uint8_t* out) {
    if constexpr (Reverse && Width == 4) {
        uint32_t v;
        std::memcpy(&v, in, 4);
        v = __builtin_bswap32(v);
        std::memcpy(out, &v, 4);
    } else if constexpr (Reverse && Width == 8) {
        uint64_t v;
        std::memcpy(&v, in, 8);
        v = __builtin_bswap64(v);
        std::memcpy(out, &v, 8);
    } else if constexpr (Reverse) {
        for (unsigned k = 0; k < Width; ++k) out[k] = in[Width - 1 - k];
    } else {
        std::memcpy(out, in, Width);
    }
    if constexpr (Flip) out[0] ^= 0x80;
}

template <unsigned Width, bool Reverse, bool Flip>
void SplitConverted(const uint8_t* in, std::size_t frames, uint8_t* left, uint8_t* right) {
    for (std::size_t i = 0; i < frames; ++i, in += 2 * Width, left += Width, right += Width) {
        ConvertOne<Width, Reverse, Flip>(in, left);
        ConvertOne<Width, Reverse, Flip>(in + Width, right);
    }
}

template <unsigned Width>
void SplitConvertedAs(const uint8_t* in, std::size_t frames, bool reverse, uint8_t* left, uint8_t* right) {
    if (reverse)
        SplitConverted<Width, true, false>(in, frames, left, right);
    else
        SplitConverted<Width, false, false>(in, frames, left, right);
}

}  // namespace

void SplitStereoToWav(const uint8_t* interleaved, std::size_t frames, unsigned width, AiffCoding coding, uint8_t* left,
                      uint8_t* right) {
    const bool reverse = coding != AiffCoding::LittleEndianPcm;
    const std::size_t done = FastDeinterleavePair(interleaved, frames, width, reverse, width == 1, left, right);
    interleaved += done * 2 * width;
    left += done * width;
    right += done * width;
    frames -= done;
    switch (width) {
        case 1:
            SplitConverted<1, false, true>(interleaved, frames, left, right);
            break;
        case 2:
            SplitConvertedAs<2>(interleaved, frames, reverse, left, right);
            break;
        case 3:
            SplitConvertedAs<3>(interleaved, frames, reverse, left, right);
            break;
        case 4:
            SplitConvertedAs<4>(interleaved, frames, reverse, left, right);
            break;
        case 8:
            SplitConvertedAs<8>(interleaved, frames, reverse, left, right);
            break;
        default:
            break;  // widths the scan refuses
    }
}

void AiffSamplesToWav(uint8_t* data, std::size_t count, unsigned width, AiffCoding coding) {
    if (width == 1 || coding != AiffCoding::LittleEndianPcm) {
        const std::size_t done = FastReverseSamples(data, count, width, width == 1);
        data += done * width;
        count -= done;
    }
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

void SplitStereoToAiff(uint8_t* interleaved, std::size_t frames, unsigned width, AiffCoding coding, uint8_t* left,
                       uint8_t* right) {
    const std::size_t done =
        FastDeinterleavePair(interleaved, frames, width, coding == AiffCoding::LittleEndianPcm, false, left, right);
    interleaved += done * 2 * width;
    frames -= done;
    AiffSamplesToBigEndian(interleaved, frames * 2, width, coding);
    GatherChannel(interleaved, frames, 2, width, 0, left + done * width);
    GatherChannel(interleaved, frames, 2, width, 1, right + done * width);
}

void GatherChannel(const uint8_t* interleaved, std::size_t frames, unsigned channels, unsigned width, unsigned channel,
                   uint8_t* out) {
    const std::size_t stride = std::size_t{channels} * width;
    const uint8_t* in = interleaved + std::size_t{channel} * width;
    switch (width) {
        case 1:
            GatherFixed<1>(in, frames, stride, out);
            break;
        case 2:
            GatherFixed<2>(in, frames, stride, out);
            break;
        case 3:
            GatherFixed<3>(in, frames, stride, out);
            break;
        case 4:
            GatherFixed<4>(in, frames, stride, out);
            break;
        case 8:
            GatherFixed<8>(in, frames, stride, out);
            break;
        default:
            for (std::size_t i = 0; i < frames; ++i, in += stride, out += width) std::memcpy(out, in, width);
    }
}

}  // namespace vantrel::legacy

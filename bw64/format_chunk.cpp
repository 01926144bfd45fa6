#include "bw64/format_chunk.h"

#include <cstring>
#include <string>

#include "bw64/error.h"
#include "chunk_walk/byte_order.h"

namespace bw64 {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagExtensible = 0xFFFE;
// KSDATAFORMAT_SUBTYPE_PCM as stored in the file.
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

PcmFormat parse_format_chunk(const std::vector<uint8_t>& body) {
    if (body.size() < 16) throw Bw64Error("fmt chunk is shorter than 16 bytes");
    const uint8_t* p = body.data();
    uint16_t tag = chunk_walk::le16(p);
    PcmFormat format;
    format.channels = chunk_walk::le16(p + 2);
    format.sample_rate = chunk_walk::le32(p + 4);
    uint16_t block_align = chunk_walk::le16(p + 12);
    format.bits_per_sample = chunk_walk::le16(p + 14);

    if (tag == kTagExtensible) {
        if (body.size() < 40) throw Bw64Error("extensible fmt chunk is shorter than 40 bytes");
        if (std::memcmp(p + 24, kPcmSubFormat, sizeof kPcmSubFormat) != 0)
            throw Bw64Error("unsupported format: extensible sub-format is not integer PCM");
    } else if (tag != kTagPcm) {
        throw Bw64Error("unsupported format tag: " + std::to_string(tag));
    }
    if (format.channels == 0) throw Bw64Error("fmt chunk declares zero channels");
    if (format.sample_rate == 0) throw Bw64Error("fmt chunk declares a sample rate of zero");
    if (format.bits_per_sample != 16 && format.bits_per_sample != 24 && format.bits_per_sample != 32)
        throw Bw64Error("unsupported number of bits: " + std::to_string(format.bits_per_sample));
    if (block_align != format.block_align())
        throw Bw64Error("fmt chunk block align " + std::to_string(block_align) + " does not match " +
                        std::to_string(format.channels) + " channels of " + std::to_string(format.bits_per_sample) +
                        " bits");
    return format;
}

std::array<uint8_t, 16> format_chunk_body(const PcmFormat& format) {
    std::array<uint8_t, 16> body{};
    uint8_t* p = body.data();
    chunk_walk::store_le(p, kTagPcm, 2);
    chunk_walk::store_le(p + 2, format.channels, 2);
    chunk_walk::store_le(p + 4, format.sample_rate, 4);
    chunk_walk::store_le(p + 8, static_cast<uint64_t>(format.sample_rate) * format.block_align(), 4);
    chunk_walk::store_le(p + 12, format.block_align(), 2);
    chunk_walk::store_le(p + 14, format.bits_per_sample, 2);
    return body;
}

}  // namespace bw64

#include "bw64/format_chunk.h"

#include <string>

#include "bw64/error.h"
#include "chunk_walk/byte_order.h"
#include "chunk_walk/format_chunk.h"

namespace bw64 {

PcmFormat parse_format_chunk(const std::vector<uint8_t>& body) {
    const auto fmt = chunk_walk::decode_format_chunk(body.data(), body.size());
    if (!fmt) throw Error("fmt chunk is shorter than 16 bytes");
    if (fmt->extensible()) {
        if (!fmt->sub_format) throw Error("extensible fmt chunk is shorter than 40 bytes");
        if (!fmt->sub_format_is(chunk_walk::kFormatPcm))
            throw Error("unsupported format: extensible sub-format is not integer PCM");
    } else if (fmt->format_tag != chunk_walk::kFormatPcm) {
        throw Error("unsupported format tag: " + std::to_string(fmt->format_tag));
    }
    PcmFormat format;
    format.channels = fmt->channels;
    format.sample_rate = fmt->sample_rate;
    format.bits_per_sample = fmt->bits_per_sample;
    if (format.channels == 0) throw Error("fmt chunk declares zero channels");
    if (format.sample_rate == 0) throw Error("fmt chunk declares a sample rate of zero");
    if (format.bits_per_sample != 16 && format.bits_per_sample != 24 && format.bits_per_sample != 32)
        throw Error("unsupported number of bits: " + std::to_string(format.bits_per_sample));
    if (fmt->block_align != format.block_align())
        throw Error("fmt chunk block align " + std::to_string(fmt->block_align) + " does not match " +
                    std::to_string(format.channels) + " channels of " + std::to_string(format.bits_per_sample) +
                    " bits");
    return format;
}

std::array<uint8_t, 16> format_chunk_body(const PcmFormat& format) {
    std::array<uint8_t, 16> body{};
    uint8_t* p = body.data();
    chunk_walk::store_le(p, chunk_walk::kFormatPcm, 2);
    chunk_walk::store_le(p + 2, format.channels, 2);
    chunk_walk::store_le(p + 4, format.sample_rate, 4);
    chunk_walk::store_le(p + 8, static_cast<uint64_t>(format.sample_rate) * format.block_align(), 4);
    chunk_walk::store_le(p + 12, format.block_align(), 2);
    chunk_walk::store_le(p + 14, format.bits_per_sample, 2);
    return body;
}

}  // namespace bw64

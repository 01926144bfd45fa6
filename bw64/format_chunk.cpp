/*
 * Validates a fmt chunk body into a PcmFormat. It accepts only integer PCM, given as the plain tag
 * or as extensible with the PCM sub-format, at 16, 24 or 32 bits, with nonzero channels and rate
 * and a block align of channels times bytes per sample. pcm_format_fields goes the other way,
 * giving plain-PCM fields for chunk_walk's encoder.
 */
#include "bw64/format_chunk.h"

#include <string>

#include "bw64/error.h"

namespace bw64 {

PcmFormat parse_format_chunk(const std::vector<uint8_t>& body) {
    const auto fmt = chunk_walk::decode_format_chunk(body.data(), body.size());
    if (!fmt) throw Error("fmt chunk is shorter than 16 bytes");
    // For an extensible chunk only the sub-format decides; the outer format tag is not compared to
    // PCM.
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
    // Two channels of 24 bits require a block align of 6. A chunk stating 8, with samples padded
    // to 4 bytes, is rejected.
    if (fmt->block_align != format.block_align())
        throw Error("fmt chunk block align " + std::to_string(fmt->block_align) + " does not match " +
                    std::to_string(format.channels) + " channels of " + std::to_string(format.bits_per_sample) +
                    " bits");
    return format;
}

chunk_walk::FormatChunk pcm_format_fields(const PcmFormat& format) {
    chunk_walk::FormatChunk fields;
    fields.format_tag = chunk_walk::kFormatPcm;
    fields.channels = format.channels;
    fields.sample_rate = format.sample_rate;
    // The low bits of each, as the fields hold them.
    fields.byte_rate = static_cast<uint32_t>(uint64_t{format.sample_rate} * format.block_align());
    fields.block_align = static_cast<uint16_t>(format.block_align());
    fields.bits_per_sample = format.bits_per_sample;
    return fields;
}

}  // namespace bw64

/*
 * Decodes a fmt body field by field, keeping each extension field only when the body is long
 * enough to hold it, and encodes the 16 basic fields back. sub_format_is() compares the decoded
 * sub-format GUID with a fixed one carrying the given tag.
 */
#include "chunk_walk/format_chunk.h"

#include <algorithm>

#include "chunk_walk/byte_order.h"

namespace chunk_walk {

bool FormatChunk::sub_format_is(uint16_t tag) const {
    Guid standard = {0, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // The tag replaces the first two bytes, little-endian: tag 1 gives 01 00 there.
    store_le(standard.data(), tag, 2);
    return sub_format == standard;
}

std::optional<FormatChunk> decode_format_chunk(const uint8_t* body, std::size_t size) {
    if (size < kFormatFieldsSize) return std::nullopt;
    FormatChunk format;
    format.format_tag = le16(body);
    format.channels = le16(body + 2);
    format.sample_rate = le32(body + 4);
    format.byte_rate = le32(body + 8);
    format.block_align = le16(body + 12);
    format.bits_per_sample = le16(body + 14);
    // Example: an 18-byte body yields extension_size but no valid_bits, mask or sub-format.
    if (size >= 18) format.extension_size = le16(body + 16);
    if (size >= 20) format.valid_bits = le16(body + 18);
    if (size >= 24) format.channel_mask = le32(body + 20);
    if (size >= 26) format.sub_format_tag = le16(body + 24);
    if (size >= kExtensibleFormatSize) {
        Guid guid;
        // The GUID starts at offset 24, so its first two bytes are the same ones read as
        // sub_format_tag.
        std::copy_n(body + 24, guid.size(), guid.begin());
        format.sub_format = guid;
    }
    return format;
}

// Only the 16 basic fields are written, as given: byte_rate and block_align are not recomputed,
// and the extension fields are dropped.
std::array<uint8_t, kFormatFieldsSize> encode_format_fields(const FormatChunk& format) {
    std::array<uint8_t, kFormatFieldsSize> body{};
    store_le(body.data(), format.format_tag, 2);
    store_le(body.data() + 2, format.channels, 2);
    store_le(body.data() + 4, format.sample_rate, 4);
    store_le(body.data() + 8, format.byte_rate, 4);
    store_le(body.data() + 12, format.block_align, 2);
    store_le(body.data() + 14, format.bits_per_sample, 2);
    return body;
}

}  // namespace chunk_walk

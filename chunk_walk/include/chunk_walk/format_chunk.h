// The "fmt " chunk of a WAVE file (RIFF, RF64, BW64, Wave64): PCM, IEEE float and
// WAVE_FORMAT_EXTENSIBLE bodies. The decoder gives what the body holds; what a short body, a cbSize
// that does not cover the extension or a coding it cannot read means is each reader's to decide.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "chunk_walk/chunk_header.h"

namespace chunk_walk {

inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatFloat = 3;
inline constexpr uint16_t kFormatExtensible = 0xFFFE;
// The fields every format has: tag, channels, rate, byte rate, block align, bits per sample.
inline constexpr std::size_t kFormatFieldsSize = 16;
// Those, cbSize and the 22 bytes of the extensible extension.
inline constexpr std::size_t kExtensibleFormatSize = 40;

struct FormatChunk {
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint32_t sample_rate = 0;
    uint32_t byte_rate = 0;
    uint16_t block_align = 0;
    uint16_t bits_per_sample = 0;
    // The extension's fields, each one when the body holds it, whatever the tag and cbSize say.
    std::optional<uint16_t> extension_size;  // cbSize
    std::optional<uint16_t> valid_bits;
    std::optional<uint32_t> channel_mask;
    std::optional<uint16_t> sub_format_tag;  // the first two bytes of the sub-format GUID
    std::optional<Guid> sub_format;

    bool extensible() const { return format_tag == kFormatExtensible; }
    // The tag an extensible chunk names in its sub-format, when the body holds it; else format_tag.
    uint16_t coding() const { return extensible() && sub_format_tag ? *sub_format_tag : format_tag; }
    // True when the sub-format is the standard GUID of a plain tag (KSDATAFORMAT_SUBTYPE_PCM for
    // 1, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT for 3).
    bool sub_format_is(uint16_t tag) const;

    bool operator==(const FormatChunk&) const = default;
};

// The body's fields, or nothing when it is shorter than kFormatFieldsSize.
std::optional<FormatChunk> decode_format_chunk(const uint8_t* body, std::size_t size);

// The first kFormatFieldsSize bytes of a body: the fields every format has, as the decoder reads
// them. A writer that gives an extension writes it after them.
std::array<uint8_t, kFormatFieldsSize> encode_format_fields(const FormatChunk& format);

}  // namespace chunk_walk

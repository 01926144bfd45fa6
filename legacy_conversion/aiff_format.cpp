/*
 * Decodes the body of an AIFF/AIFC COMM chunk from its big-endian fields and maps an AIFC
 * compression type onto the three sample layouts the converters carry. aiff_bytes_per_sample then
 * turns the parsed bit depth into a storage width, or 0 for a width the converters refuse.
 */
#include "aiff_format.h"

#include <algorithm>
#include <cstring>

namespace legacy_conversion {
namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

bool is_type(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Unknown and compressed type codes give nothing, which makes parse_aiff_common refuse the chunk.
std::optional<AiffCoding> coding_of(const uint8_t* type) {
    if (is_type(type, "NONE") || is_type(type, "twos")) return AiffCoding::big_endian_pcm;
    if (is_type(type, "sowt")) return AiffCoding::little_endian_pcm;
    if (is_type(type, "fl32") || is_type(type, "FL32") || is_type(type, "fl64") || is_type(type, "FL64"))
        return AiffCoding::big_endian_float;
    return std::nullopt;
}

}  // namespace

std::optional<AiffCommonChunk> parse_aiff_common(std::span<const uint8_t> body, bool is_aifc) {
    if (body.size() < kAiffCommonSize) return std::nullopt;
    AiffCommonChunk common;
    common.channels = be16(body.data());
    common.numSampleFrames = be32(body.data() + 2);
    common.sampleSize = be16(body.data() + 6);
    std::copy_n(body.data() + 8, common.sampleRate.size(), common.sampleRate.begin());
    if (is_aifc) {
        if (body.size() < kAifcCommonMinSize) return std::nullopt;
        const uint8_t* type = body.data() + kAiffCommonSize;
        const auto coding = coding_of(type);
        if (!coding) return std::nullopt;
        // A float type names its own width; anything else in sampleSize is not a layout we know.
        if (*coding == AiffCoding::big_endian_float) {
            // The third byte tells 64 from 32 in either case, so "fl64" with a sampleSize of 32 is
            // refused.
            const bool is64 = type[2] == '6';
            if (common.sampleSize != (is64 ? 64 : 32)) return std::nullopt;
        }
        common.coding = *coding;
    }
    return common;
}

unsigned aiff_bytes_per_sample(const AiffCommonChunk& common) {
    if (common.sampleSize == 0 || common.sampleSize > 64) return 0;
    // Bits round up to whole bytes: 12 bits give 2, 20 give 3 and 40 give 5, which the switch then
    // refuses.
    const unsigned width = (common.sampleSize + 7u) / 8u;
    switch (width) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
            return width;
        default:
            return 0;
    }
}

}  // namespace legacy_conversion

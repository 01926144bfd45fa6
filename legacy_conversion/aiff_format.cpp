#include "aiff_format.h"

#include <algorithm>
#include <cstring>

namespace vantrel::legacy {
namespace {

uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

bool IsType(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

std::optional<AiffCoding> CodingOf(const uint8_t* type) {
    if (IsType(type, "NONE") || IsType(type, "twos")) return AiffCoding::BigEndianPcm;
    if (IsType(type, "sowt")) return AiffCoding::LittleEndianPcm;
    if (IsType(type, "fl32") || IsType(type, "FL32") || IsType(type, "fl64") || IsType(type, "FL64"))
        return AiffCoding::BigEndianFloat;
    return std::nullopt;
}

}  // namespace

std::optional<AiffCommonChunk> ParseAiffCommon(std::span<const uint8_t> body, bool isAifc) {
    if (body.size() < kAiffCommonSize) return std::nullopt;
    AiffCommonChunk common;
    common.channels = Be16(body.data());
    common.numSampleFrames = Be32(body.data() + 2);
    common.sampleSize = Be16(body.data() + 6);
    std::copy_n(body.data() + 8, common.sampleRate.size(), common.sampleRate.begin());
    if (isAifc) {
        if (body.size() < kAifcCommonMinSize) return std::nullopt;
        const uint8_t* type = body.data() + kAiffCommonSize;
        const auto coding = CodingOf(type);
        if (!coding) return std::nullopt;
        // A float type names its own width; anything else in sampleSize is not a layout we know.
        if (*coding == AiffCoding::BigEndianFloat) {
            const bool is64 = type[2] == '6';
            if (common.sampleSize != (is64 ? 64 : 32)) return std::nullopt;
        }
        common.coding = *coding;
    }
    return common;
}

unsigned AiffBytesPerSample(const AiffCommonChunk& common) {
    if (common.sampleSize == 0 || common.sampleSize > 64) return 0;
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

}  // namespace vantrel::legacy

// The AIFF/AIFC format description: the COMM chunk body and the sample codings we can carry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace legacy_conversion {

// How the sample bytes of the SSND chunk are laid out.
enum class AiffCoding {
    big_endian_pcm,     // AIFF, and AIFC "NONE" / "twos"
    little_endian_pcm,  // AIFC "sowt"
    big_endian_float,   // AIFC "fl32" / "fl64" (either case)
};

// The COMM body. Only the fields the converters use; the compression name is not kept.
struct AiffCommonChunk {
    uint16_t channels = 0;
    uint32_t numSampleFrames = 0;
    uint16_t sampleSize = 0;               // bits per sample
    std::array<uint8_t, 10> sampleRate{};  // 80-bit extended, as stored
    AiffCoding coding = AiffCoding::big_endian_pcm;
};

inline constexpr std::size_t kAiffCommonSize = 18;
inline constexpr std::size_t kAifcCommonMinSize = 22;  // plus the compression type

// Reads a COMM body. Plain AIFF is always big-endian PCM (bytes past the 18 are ignored); AIFC
// must name its compression type. Returns nothing for a short body, a compressed coding (whose
// bytes would otherwise be turned into noise) or a float type whose sampleSize is not its own.
std::optional<AiffCommonChunk> parse_aiff_common(std::span<const uint8_t> body, bool is_aifc);

// Bytes per sample for the widths the converters handle (1, 2, 3, 4 or 8), 0 otherwise.
unsigned aiff_bytes_per_sample(const AiffCommonChunk& common);

}  // namespace legacy_conversion

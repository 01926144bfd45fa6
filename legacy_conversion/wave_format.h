// The first 16 bytes of a WAV "fmt " body, and the little-endian RIFF header pieces the WAV writers share.
#pragma once

#include <cstdint>

namespace vantrel::legacy {

class ByteStream;

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatFloat = 3;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
inline constexpr uint32_t kWaveFormatSize = 16;
// Frames moved per block and bytes per piece of other chunk bodies: memory stays bounded.
inline constexpr uint64_t kBlockFrames = 262144;
inline constexpr uint64_t kCopyPieceBytes = 131072;
// The largest length a RIFF file can declare (its size field holds length - 8).
inline constexpr uint64_t kMaxRiffLength = uint64_t{0xFFFFFFFF} + 8;

struct WaveFormatChunk {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

WaveFormatChunk DecodeWaveFormat(const uint8_t* bytes16);
void EncodeWaveFormat(const WaveFormatChunk& format, uint8_t* bytes16);

// "RIFF", size, "WAVE" (the size is length - 8 once the length is known).
bool WriteRiffHeader(ByteStream& out, uint32_t riff_size);
// A chunk header: four-character id and little-endian size.
bool WriteChunkHeader(ByteStream& out, const char* id, uint32_t size);
// Rewinds and writes the final RIFF header; false when the length does not fit 32 bits or the
// seek or write failed.
bool FinishRiffHeader(ByteStream& out);

}  // namespace vantrel::legacy

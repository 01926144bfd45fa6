// The first 16 bytes of a WAV "fmt " body, and the little-endian RIFF header pieces the WAV writers share.
#pragma once

#include <cstdint>

namespace vantrel::legacy {

class ByteStream;

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatFloat = 3;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
inline constexpr uint32_t kWaveFormatSize = 16;
// The largest length a RIFF file can declare (its size field holds length - 8).
inline constexpr uint64_t kMaxRiffLength = uint64_t{0xFFFFFFFF} + 8;

// Bytes a chunk with a body of `size` bytes takes in a file: header, body and pad byte.
inline constexpr uint64_t ChunkLength(uint64_t size) { return 8 + size + (size & 1u); }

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

// A format of interleaved samples: blockAlign and byteRate follow from the other fields.
WaveFormatChunk InterleavedFormat(uint16_t formatTag, uint16_t channels, uint32_t sampleRate, unsigned bytesPerSample,
                                  uint16_t bitsPerSample);

// "RIFF", size, "WAVE" (the size is length - 8 once the length is known).
bool WriteRiffHeader(ByteStream& out, uint32_t riff_size);
// A chunk header: four-character id and little-endian size.
bool WriteChunkHeader(ByteStream& out, const char* id, uint32_t size);
// A 16-byte "fmt " chunk: header and body.
bool WriteFormatChunk(ByteStream& out, const WaveFormatChunk& format);
// Rewinds and writes the final RIFF header; false when the length does not fit 32 bits or the
// seek or write failed.
bool FinishRiffHeader(ByteStream& out);
// Writes the zero pad byte an odd data chunk needs, then finishes the RIFF header.
bool FinishRiff(ByteStream& out, uint64_t data_size);

}  // namespace vantrel::legacy

// The first 16 bytes of a WAV "fmt " body, and the little-endian RIFF header pieces the WAV writers share.
#pragma once

#include <cstdint>
#include <functional>

#include "chunk_walk/chunk_header.h"
#include "chunk_walk/format_chunk.h"

namespace legacy_conversion {

class ByteStream;

inline constexpr uint16_t kWaveFormatPcm = chunk_walk::kFormatPcm;
inline constexpr uint16_t kWaveFormatFloat = chunk_walk::kFormatFloat;
inline constexpr uint16_t kWaveFormatExtensible = chunk_walk::kFormatExtensible;
inline constexpr uint32_t kWaveFormatSize = chunk_walk::kFormatFieldsSize;
// The largest length a RIFF file can declare (its size field holds length - 8).
inline constexpr uint64_t kMaxRiffLength = uint64_t{0xFFFFFFFF} + 8;

// Bytes a chunk with a body of `size` bytes takes in a file: header, body and pad byte.
inline constexpr uint64_t chunk_length(uint64_t size) { return 8 + size + (size & 1u); }

struct WaveFormatChunk {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// The first 16 bytes' fields of a decoded fmt body, and back; chunk_walk decodes and encodes the
// bytes (decode_format_chunk, encode_format_fields).
WaveFormatChunk wave_format_of(const chunk_walk::FormatChunk& format);
chunk_walk::FormatChunk format_chunk_of(const WaveFormatChunk& format);

// A format of interleaved samples: blockAlign and byteRate follow from the other fields.
WaveFormatChunk interleaved_format(uint16_t format_tag, uint16_t channels, uint32_t sample_rate,
                                   unsigned bytes_per_sample, uint16_t bits_per_sample);

// "RIFF", size, "WAVE" (the size is length - 8 once the length is known).
bool write_riff_header(ByteStream& out, uint32_t riff_size);
// A chunk header: four-character id and little-endian size.
bool write_chunk_header(ByteStream& out, const char* id, uint32_t size);
// A 16-byte "fmt " chunk: header and body.
bool write_format_chunk(ByteStream& out, const WaveFormatChunk& format);
// Rewinds and writes the final RIFF header; false when the length does not fit 32 bits or the
// seek or write failed.
bool finish_riff_header(ByteStream& out);
// Writes the zero pad byte an odd data chunk needs, then finishes the RIFF header.
bool finish_riff(ByteStream& out, uint64_t data_size);

// The length of a WAV file written from an input's chunks: the RIFF header, then for each chunk
// of the input in order the bytes `written` says the output gives it (0 for a chunk it drops).
// UINT64_MAX when the walk over the input fails.
uint64_t written_wave_length(ByteStream& in, const std::function<uint64_t(const chunk_walk::ChunkHeader&)>& written);

}  // namespace legacy_conversion

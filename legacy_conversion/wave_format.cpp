#include "wave_format.h"

#include <cstring>

#include "byte_stream.h"
#include "chunk_walker.h"
#include "chunk_walk/byte_order.h"

namespace vantrel::legacy {

WaveFormatChunk WaveFormatOf(const chunk_walk::FormatChunk& format) {
    WaveFormatChunk f;
    f.formatTag = format.format_tag;
    f.channels = format.channels;
    f.sampleRate = format.sample_rate;
    f.byteRate = format.byte_rate;
    f.blockAlign = format.block_align;
    f.bitsPerSample = format.bits_per_sample;
    return f;
}

void EncodeWaveFormat(const WaveFormatChunk& f, uint8_t* b) {
    chunk_walk::store_le(b, f.formatTag, 2);
    chunk_walk::store_le(b + 2, f.channels, 2);
    chunk_walk::store_le(b + 4, f.sampleRate, 4);
    chunk_walk::store_le(b + 8, f.byteRate, 4);
    chunk_walk::store_le(b + 12, f.blockAlign, 2);
    chunk_walk::store_le(b + 14, f.bitsPerSample, 2);
}

WaveFormatChunk InterleavedFormat(uint16_t formatTag, uint16_t channels, uint32_t sampleRate, unsigned bytesPerSample,
                                  uint16_t bitsPerSample) {
    WaveFormatChunk f;
    f.formatTag = formatTag;
    f.channels = channels;
    f.sampleRate = sampleRate;
    f.blockAlign = static_cast<uint16_t>(channels * bytesPerSample);
    f.byteRate = static_cast<uint32_t>(uint64_t{f.blockAlign} * sampleRate);
    f.bitsPerSample = bitsPerSample;
    return f;
}

bool WriteRiffHeader(ByteStream& out, uint32_t riff_size) {
    uint8_t header[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    chunk_walk::store_le(header + 4, riff_size, 4);
    return out.Write(header, sizeof header);
}

bool WriteChunkHeader(ByteStream& out, const char* id, uint32_t size) {
    uint8_t header[8];
    std::memcpy(header, id, 4);
    chunk_walk::store_le(header + 4, size, 4);
    return out.Write(header, sizeof header);
}

bool WriteFormatChunk(ByteStream& out, const WaveFormatChunk& format) {
    uint8_t body[kWaveFormatSize];
    EncodeWaveFormat(format, body);
    return WriteChunkHeader(out, "fmt ", kWaveFormatSize) && out.Write(body, sizeof body);
}

bool FinishRiffHeader(ByteStream& out) {
    const uint64_t length = out.Length();
    if (length < 12 || length > kMaxRiffLength) return false;
    return out.Seek(0) && WriteRiffHeader(out, static_cast<uint32_t>(length - 8));
}

bool FinishRiff(ByteStream& out, uint64_t data_size) {
    if ((data_size & 1u) && !out.WriteZeros(1)) return false;
    return FinishRiffHeader(out);
}

uint64_t WrittenWaveLength(ByteStream& in, const std::function<uint64_t(const ChunkHeader&)>& written) {
    uint64_t length = 12;
    ChunkWalker walker(in, 12);
    ChunkHeader chunk;
    while (walker.Next(chunk)) length += written(chunk);
    return walker.Failed() ? UINT64_MAX : length;
}

}  // namespace vantrel::legacy

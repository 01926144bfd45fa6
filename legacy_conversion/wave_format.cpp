#include "wave_format.h"

#include <cstring>

#include "byte_stream.h"
#include "chunk_walker.h"
#include "chunk_walk/byte_order.h"

namespace legacy_conversion {

WaveFormatChunk wave_format_of(const chunk_walk::FormatChunk& format) {
    WaveFormatChunk f;
    f.formatTag = format.format_tag;
    f.channels = format.channels;
    f.sampleRate = format.sample_rate;
    f.byteRate = format.byte_rate;
    f.blockAlign = format.block_align;
    f.bitsPerSample = format.bits_per_sample;
    return f;
}

void encode_wave_format(const WaveFormatChunk& f, uint8_t* b) {
    chunk_walk::store_le(b, f.formatTag, 2);
    chunk_walk::store_le(b + 2, f.channels, 2);
    chunk_walk::store_le(b + 4, f.sampleRate, 4);
    chunk_walk::store_le(b + 8, f.byteRate, 4);
    chunk_walk::store_le(b + 12, f.blockAlign, 2);
    chunk_walk::store_le(b + 14, f.bitsPerSample, 2);
}

WaveFormatChunk interleaved_format(uint16_t format_tag, uint16_t channels, uint32_t sample_rate,
                                   unsigned bytes_per_sample, uint16_t bits_per_sample) {
    WaveFormatChunk f;
    f.formatTag = format_tag;
    f.channels = channels;
    f.sampleRate = sample_rate;
    f.blockAlign = static_cast<uint16_t>(channels * bytes_per_sample);
    f.byteRate = static_cast<uint32_t>(uint64_t{f.blockAlign} * sample_rate);
    f.bitsPerSample = bits_per_sample;
    return f;
}

bool write_riff_header(ByteStream& out, uint32_t riff_size) {
    uint8_t header[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    chunk_walk::store_le(header + 4, riff_size, 4);
    return out.write(header, sizeof header);
}

bool write_chunk_header(ByteStream& out, const char* id, uint32_t size) {
    uint8_t header[8];
    std::memcpy(header, id, 4);
    chunk_walk::store_le(header + 4, size, 4);
    return out.write(header, sizeof header);
}

bool write_format_chunk(ByteStream& out, const WaveFormatChunk& format) {
    uint8_t body[kWaveFormatSize];
    encode_wave_format(format, body);
    return write_chunk_header(out, "fmt ", kWaveFormatSize) && out.write(body, sizeof body);
}

bool finish_riff_header(ByteStream& out) {
    const uint64_t length = out.length();
    if (length < 12 || length > kMaxRiffLength) return false;
    return out.seek(0) && write_riff_header(out, static_cast<uint32_t>(length - 8));
}

bool finish_riff(ByteStream& out, uint64_t data_size) {
    if ((data_size & 1u) && !out.write_zeros(1)) return false;
    return finish_riff_header(out);
}

uint64_t written_wave_length(ByteStream& in, const std::function<uint64_t(const ChunkHeader&)>& written) {
    uint64_t length = 12;
    ChunkWalker walker(in, 12);
    ChunkHeader chunk;
    while (walker.next(chunk)) length += written(chunk);
    return walker.failed() ? UINT64_MAX : length;
}

}  // namespace legacy_conversion

/*
 * Converts between the fmt fields used here and chunk_walk's decoded form, and writes the RIFF
 * pieces the WAV writers share. A writer puts a placeholder RIFF header first, then its chunks,
 * and calls finish_riff or finish_riff_header last. Those measure the stream, seek back to offset
 * 0 and rewrite the header with the real size.
 */
#include "wave_format.h"

#include "byte_stream.h"
#include "chunk_walker.h"
#include "chunk_walk/form.h"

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

chunk_walk::FormatChunk format_chunk_of(const WaveFormatChunk& f) {
    chunk_walk::FormatChunk format;
    format.format_tag = f.formatTag;
    format.channels = f.channels;
    format.sample_rate = f.sampleRate;
    format.byte_rate = f.byteRate;
    format.block_align = f.blockAlign;
    format.bits_per_sample = f.bitsPerSample;
    return format;
}

WaveFormatChunk interleaved_format(uint16_t format_tag, uint16_t channels, uint32_t sample_rate,
                                   unsigned bytes_per_sample, uint16_t bits_per_sample) {
    WaveFormatChunk f;
    f.formatTag = format_tag;
    f.channels = channels;
    f.sampleRate = sample_rate;
    f.blockAlign = static_cast<uint16_t>(channels * bytes_per_sample);
    // Widened to 64 bits so the product cannot wrap before the cast: 2 channels of 3 bytes at
    // 48000 Hz give blockAlign 6 and byteRate 288000.
    f.byteRate = static_cast<uint32_t>(uint64_t{f.blockAlign} * sample_rate);
    f.bitsPerSample = bits_per_sample;
    return f;
}

bool write_riff_header(ByteStream& out, uint32_t riff_size) {
    uint8_t header[chunk_walk::kFormHeaderSize];
    chunk_walk::store_form_header(header, chunk_walk::make_id("RIFF"), riff_size, chunk_walk::make_id("WAVE"));
    return out.write(header, sizeof header);
}

bool write_chunk_header(ByteStream& out, const char* id, uint32_t size) {
    uint8_t header[chunk_walk::kChunkHeaderSize];
    chunk_walk::store_chunk_header(header, {id[0], id[1], id[2], id[3]}, size);
    return out.write(header, sizeof header);
}

bool write_format_chunk(ByteStream& out, const WaveFormatChunk& format) {
    const auto body = chunk_walk::encode_format_fields(format_chunk_of(format));
    return write_chunk_header(out, "fmt ", kWaveFormatSize) && out.write(body.data(), body.size());
}

bool finish_riff_header(ByteStream& out) {
    const uint64_t length = out.length();
    // Below 12 bytes not even the header exists, and above kMaxRiffLength the size field cannot
    // hold length - 8. A 44-byte file gets size 36.
    if (length < 12 || length > kMaxRiffLength) return false;
    return out.seek(0) && write_riff_header(out, static_cast<uint32_t>(length - 8));
}

bool finish_riff(ByteStream& out, uint64_t data_size) {
    // The pad byte goes at the current position, so this must follow the data body directly: 3
    // data bytes get one zero byte.
    if ((data_size & 1u) && !out.write_zeros(1)) return false;
    return finish_riff_header(out);
}

uint64_t written_wave_length(ByteStream& in, const std::function<uint64_t(const ChunkHeader&)>& written) {
    // Starts with the 12-byte RIFF header, and the walk begins after it. UINT64_MAX exceeds
    // kMaxRiffLength, so a failed walk makes any length check refuse.
    uint64_t length = 12;
    ChunkWalker walker(in, 12);
    ChunkHeader chunk;
    while (walker.next(chunk)) length += written(chunk);
    return walker.failed() ? UINT64_MAX : length;
}

}  // namespace legacy_conversion

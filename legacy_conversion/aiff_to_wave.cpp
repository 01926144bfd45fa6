/*
 * Turns a scanned AIFF/AIFC source into Broadcast Wave, either as one file with all channels or as
 * two mono files from a stereo source. Both paths first check with aiff_wave_fits that the sizes
 * fit, then write the RIFF, bext, fmt and data headers. Next they stream samples from the source
 * in blocks through a BlockReader, recode them into WAV's little-endian encoding and append them,
 * and they end with finish_riff. The source stream must already sit at the first sample, where
 * scan_aiff_source leaves it.
 */
#include "aiff_to_wave.h"

#include <algorithm>
#include <memory>
#include <new>

#include "aiff_samples.h"
#include "bext_chunk.h"
#include "block_reader.h"
#include "block_size.h"
#include "byte_stream.h"
#include "wave_format.h"

namespace legacy_conversion {
namespace {

// RIFF header, bext, fmt and data header in front of `dataBytes` of samples (and their pad).
uint64_t wave_length(uint32_t bext_size, uint64_t data_bytes) {
    return 12 + chunk_length(bext_size) + chunk_length(kWaveFormatSize) + chunk_length(data_bytes);
}

std::unique_ptr<uint8_t[]> allocate(uint64_t bytes) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

bool write_wave_headers(ByteStream& out, const AiffSource& source, unsigned channels, const BextChunk& bext,
                        uint64_t data_bytes) {
    // Float data keeps its width and gets the float format tag; every other coding is written as
    // integer PCM.
    const uint16_t tag = source.common.coding == AiffCoding::big_endian_float ? kWaveFormatFloat : kWaveFormatPcm;
    const WaveFormatChunk format = interleaved_format(tag, static_cast<uint16_t>(channels), source.sample_rate,
                                                      source.bytesPerSample, source.common.sampleSize);
    // WriteBextChunk returns 0 on failure, so a nonzero count means the bext chunk went out; the
    // RIFF size goes out as 0 because the length is not known yet.
    return write_riff_header(out, 0) && WriteBextChunk(&bext, out) != 0 && write_format_chunk(out, format) &&
           write_chunk_header(out, "data", static_cast<uint32_t>(data_bytes));
}

}  // namespace

bool aiff_wave_fits(const AiffSource& source, unsigned channels, uint32_t bext_size) {
    const uint64_t block_align = uint64_t{channels} * source.bytesPerSample;
    // The fmt chunk's block alignment is a 16-bit field.
    if (channels == 0 || block_align == 0 || block_align > 0xFFFF) return false;
    // The byte rate must fit 32 bits: 2 channels of 3 bytes at 48000 Hz give 288000.
    if (block_align * source.sample_rate > UINT32_MAX) return false;
    return wave_length(bext_size, source.frames * block_align) <= kMaxRiffLength;
}

bool write_aiff_as_wave(ByteStream& in, const AiffSource& source, const BextChunk& bext, ByteStream& out) {
    const unsigned channels = source.common.channels;
    if (!aiff_wave_fits(source, channels, bext.size())) return false;
    const uint64_t data_bytes = source.data_bytes();
    if (!write_wave_headers(out, source, channels, bext, data_bytes)) return false;

    const unsigned width = source.bytesPerSample;
    const uint64_t samples = data_bytes / width;
    // Blocks hold whole samples, so no sample is split across two reads and each block can be
    // recoded on its own.
    const uint64_t block_samples = std::min(samples, block_frames(width));
    BlockReader reader(in, samples * width, static_cast<size_t>(block_samples * width));
    for (uint64_t done = 0; done < samples;) {
        size_t bytes = 0;
        uint8_t* block = reader.next(bytes);
        if (block == nullptr) return false;
        const uint64_t count = bytes / width;
        aiff_samples_to_wav(block, static_cast<size_t>(count), width, source.common.coding);
        if (!out.write(block, bytes)) return false;
        done += count;
    }
    return finish_riff(out, data_bytes);
}

bool split_aiff_to_waves(ByteStream& in, const AiffSource& source, BextChunk& bext, ByteStream& left,
                         ByteStream& right) {
    if (source.common.channels != 2 || !aiff_wave_fits(source, 1, bext.size())) return false;
    const unsigned width = source.bytesPerSample;
    const uint64_t per_channel = source.frames * width;
    if (!write_wave_headers(left, source, 1, bext, per_channel)) return false;
    // The digits are drawn after the left header is written, so the right file carries a different
    // reference; the caller's record keeps the new digits.
    redraw_stamp_digits(bext);
    if (!write_wave_headers(right, source, 1, bext, per_channel)) return false;

    const uint64_t frames_per_block = std::min(source.frames, block_frames(uint64_t{2} * width));
    auto left_block = allocate(frames_per_block * width + 1);
    auto right_block = allocate(frames_per_block * width + 1);
    if (!left_block || !right_block) return false;
    BlockReader reader(in, source.frames * 2 * width, static_cast<size_t>(frames_per_block * 2 * width));
    for (uint64_t done = 0; done < source.frames;) {
        size_t frame_bytes = 0;
        const uint8_t* frames = reader.next(frame_bytes);
        if (frames == nullptr) return false;
        // Each block holds whole frames, so the count is exact and each channel gets count * width
        // bytes.
        const uint64_t count = frame_bytes / (uint64_t{2} * width);
        const auto bytes = static_cast<size_t>(count * width);
        split_stereo_to_wav(frames, static_cast<size_t>(count), width, source.common.coding, left_block.get(),
                            right_block.get());
        if (!left.write(left_block.get(), bytes) || !right.write(right_block.get(), bytes)) return false;
        done += count;
    }
    return finish_riff(left, per_channel) && finish_riff(right, per_channel);
}

}  // namespace legacy_conversion

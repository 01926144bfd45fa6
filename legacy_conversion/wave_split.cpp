/*
 * Splits a scanned stereo WAV into two mono outputs in one walk over the input's chunks.
 * split_output_length mirrors, chunk by chunk, what write_wave_split writes: the bext record ahead
 * of fmt, a mono fmt chunk, and one channel of the whole frames of the data chunk. It also counts
 * the DISP, SyLp and _PMX chunks as copied and every other chunk as dropped. check_split uses that
 * length to refuse outputs too long for RIFF. write_wave_split starts each output with a zero-size
 * RIFF header and patches both once the walk ends.
 */
#include "wave_split.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "block_reader.h"
#include "block_size.h"
#include "chunk_walk/byte_order.h"
#include "byte_stream.h"
#include "stream_copy.h"
#include "sample_shuffle/sample_shuffle.h"

namespace legacy_conversion {
namespace {

bool is_kept_chunk(const ChunkHeader& c) { return c.is("DISP") || c.is("SyLp") || c.is("_PMX"); }

bool write_bext(const WaveScan& scan, ByteStream& left, ByteStream& right) {
    // Without an input record, one stamped record serves both outputs; its digits are redrawn
    // after the left copy is written, and the right output gets the redrawn record.
    if (scan.bext) return WriteBextChunk(scan.bext.get(), left) != 0 && WriteBextChunk(scan.bext.get(), right) != 0;
    BextPtr stamped = StampBextChunk(kSplitWavStamp);
    if (!stamped || WriteBextChunk(stamped.get(), left) == 0) return false;
    redraw_stamp_digits(*stamped);
    return WriteBextChunk(stamped.get(), right) != 0;
}

// The speaker bit of `channel` in an extensible channel mask: the channel-th lowest set bit, or 0
// when the mask names fewer speakers (a mono output must not claim the source's two speakers).
uint32_t speaker_of(uint32_t mask, unsigned channel) {
    // mask &= mask - 1 drops the lowest set bit, and mask & (~mask + 1) keeps only that bit. Mask
    // 0x3 gives 0x1 for channel 0 and 0x2 for channel 1; mask 0x4 gives 0 for channel 1.
    for (unsigned seen = 0; mask != 0; mask &= mask - 1, ++seen)
        if (seen == channel) return mask & (~mask + 1);
    return 0;
}

bool write_format(ByteStream& in, const WaveScan& scan, const ChunkHeader& fmt, ByteStream* const outs[2]) {
    WaveFormatChunk mono = scan.format;
    mono.channels = 1;
    mono.blockAlign = static_cast<uint16_t>(scan.bytesPerSample);
    mono.byteRate = mono.blockAlign * mono.sampleRate;
    const auto body = chunk_walk::encode_format_fields(format_chunk_of(mono));
    // The input's declared fmt size is kept, so the extension bytes written below follow the 16
    // rewritten ones.
    for (int i = 0; i < 2; ++i)
        if (!write_chunk_header(*outs[i], "fmt ", static_cast<uint32_t>(fmt.size)) ||
            !outs[i]->write(body.data(), body.size()))
            return false;

    // The extension (cbSize and the extensible fields) is carried as it stands, except that an
    // extensible channel mask is narrowed to the one speaker each output holds.
    const uint64_t extension = fmt.size - kWaveFormatSize;
    // In an extensible extension, bytes 0-1 are cbSize, bytes 2-3 the valid bits and bytes 4-7 the
    // channel mask; only these first 8 bytes are read for patching.
    uint8_t head[8] = {};
    const size_t head_size = static_cast<size_t>(std::min<uint64_t>(extension, sizeof head));
    if (!in.seek(fmt.body() + kWaveFormatSize) || !in.read_exact(head, head_size)) return false;
    // The mask is patched only when it is wholly present; a shorter extension is copied unchanged.
    const bool has_mask = scan.format.formatTag == kWaveFormatExtensible && head_size == sizeof head;
    for (unsigned channel = 0; channel < 2; ++channel) {
        uint8_t patched[sizeof head];
        std::memcpy(patched, head, sizeof head);
        if (has_mask) chunk_walk::store_le(patched + 4, speaker_of(chunk_walk::le32(head + 4), channel), 4);
        if (!outs[channel]->write(patched, head_size)) return false;
    }
    if (!copy_bytes(in, extension - head_size, std::span<ByteStream* const>(outs, 2))) return false;
    if (fmt.odd())
        for (int i = 0; i < 2; ++i)
            if (!outs[i]->write_zeros(1)) return false;
    return true;
}

// De-interleaves every whole frame of the data chunk, block by block.
bool write_data(ByteStream& in, const WaveScan& scan, ByteStream* const outs[2]) {
    const unsigned width = scan.bytesPerSample;
    // Only whole frames are split: 10 data bytes of 2-byte stereo samples make 2 frames and 4
    // bytes per output, and the last 2 bytes are dropped.
    const uint64_t frames = scan.frames();
    const uint64_t per_channel = frames * width;
    for (int i = 0; i < 2; ++i)
        if (!write_chunk_header(*outs[i], "data", static_cast<uint32_t>(per_channel))) return false;

    const uint64_t frame_bytes = scan.frame_bytes();
    // Each buffer holds one block of one channel, and a refused allocation makes the split return
    // false. With no frames the block is 0 and the loop below never runs.
    const uint64_t block = std::min(frames, block_frames(frame_bytes));
    std::vector<uint8_t> left_buffer, right_buffer;
    try {
        left_buffer.resize(static_cast<size_t>(block * width));
        right_buffer.resize(static_cast<size_t>(block * width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!in.seek(scan.data.body())) return false;
    BlockReader reader(in, frames * frame_bytes, static_cast<size_t>(block * frame_bytes));
    for (uint64_t done = 0; done < frames;) {
        size_t bytes = 0;
        const uint8_t* frames_block = reader.next(bytes);
        if (frames_block == nullptr) return false;
        const size_t count = static_cast<size_t>(bytes / frame_bytes);
        sample_shuffle::deinterleave_pair(frames_block, count, width, left_buffer.data(), right_buffer.data());
        if (!outs[0]->write(left_buffer.data(), count * width) || !outs[1]->write(right_buffer.data(), count * width))
            return false;
        done += count;
    }
    // An odd per-channel size, such as 3 frames of 1-byte samples, needs one zero pad byte in each
    // output.
    if (per_channel & 1)
        for (int i = 0; i < 2; ++i)
            if (!outs[i]->write_zeros(1)) return false;
    return true;
}

}  // namespace

uint64_t split_output_length(ByteStream& in, const WaveScan& scan) {
    // The bext chunk is counted with the fmt entry because it is written directly ahead of fmt;
    // without an input record, kBextMinimumSize is counted for the stamped one.
    const uint64_t bext = chunk_length(scan.bext ? scan.bext->size() : kBextMinimumSize);
    return written_wave_length(in, [&](const ChunkHeader& chunk) -> uint64_t {
        if (chunk.is("fmt ")) return bext + chunk_length(chunk.size);
        if (chunk.is("data")) return chunk_length(scan.frames() * scan.bytesPerSample);
        return is_kept_chunk(chunk) ? chunk_length(chunk.size) : 0;
    });
}

SplitRefusal check_split(ByteStream& in, const WaveScan& scan) {
    if (!scan.ok()) return SplitRefusal::bad_wave;
    if (scan.format.channels != 2) return SplitRefusal::not_stereo;
    // A cut-off chunk matters only when it would be copied; every other chunk is skipped.
    if (scan.truncated_chunk && is_kept_chunk(scan.truncated)) return SplitRefusal::truncated_chunk;
    if (split_output_length(in, scan) > kMaxRiffLength) return SplitRefusal::too_large;
    return SplitRefusal::none;
}

bool write_wave_split(ByteStream& in, const WaveScan& scan, ByteStream& left, ByteStream& right) {
    ByteStream* const outs[2] = {&left, &right};
    // The size stays 0 until finish_riff_header seeks back and writes the real one.
    for (ByteStream* out : outs)
        if (!write_riff_header(*out, 0)) return false;

    ChunkWalker walker(in, 12);
    ChunkHeader chunk;
    while (walker.next(chunk)) {
        bool ok = true;
        if (chunk.is("fmt ")) {
            ok = write_bext(scan, left, right) && write_format(in, scan, chunk, outs);
        } else if (chunk.is("data")) {
            ok = write_data(in, scan, outs);
        } else if (is_kept_chunk(chunk)) {
            ok = copy_chunk(in, chunk, std::span<ByteStream* const>(outs, 2));
        }
        if (!ok) return false;
    }
    if (walker.failed()) return false;
    return finish_riff_header(left) && finish_riff_header(right);
}

}  // namespace legacy_conversion

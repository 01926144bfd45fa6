/*
 * Combines two mono WAV inputs into one stereo WAV. check_combine refuses mismatched or oversized
 * inputs, and choose_bext picks the bext chunk to carry. write_wave_combine writes the header,
 * reads both data chunks block by block, pads the shorter input with its coding's silence, and
 * interleaves left and right samples into frames. The RIFF size is first written as 0 and left to
 * finish_riff_header at the end.
 */
#include "wave_combine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "block_reader.h"
#include "block_size.h"
#include "byte_stream.h"
#include "sample_shuffle/sample_shuffle.h"

namespace legacy_conversion {
namespace {

uint64_t output_length(const WaveScan& left, const WaveScan& right, uint32_t bext_size) {
    const uint64_t frames = std::max(left.frames(), right.frames());
    // The length is 12 bytes of RIFF header, then the bext, fmt and data chunks, each counted by
    // chunk_length. The shorter input is padded, so frames is the longer count.
    return 12 + chunk_length(bext_size) + chunk_length(kWaveFormatSize) +
           chunk_length(2 * frames * left.bytesPerSample);
}

// The input whose bext chunk the output carries first, then the other.
const BextChunk* preferred_bext(const WaveScan& left, const WaveScan& right, int32_t prefer_right) {
    // Only a prefer_right of exactly 1 prefers the right input; any other value prefers the left.
    const BextChunk* first = prefer_right == 1 ? right.bext.get() : left.bext.get();
    const BextChunk* second = prefer_right == 1 ? left.bext.get() : right.bext.get();
    return first ? first : second;
}

// The next `wanted` samples of one input: its own block while its data chunk lasts, then silence
// (in `padded`). nullptr when a read failed.
const uint8_t* channel_block(BlockReader& in, uint64_t available, size_t wanted, unsigned width, uint8_t silence,
                             uint8_t* padded) {
    // Example: with 100 frames left in the file and 4096 wanted, 100 come from the file and 3996
    // are silence.
    const size_t from_file = static_cast<size_t>(std::min<uint64_t>(available, wanted));
    const uint8_t* block = padded;
    size_t bytes = 0;
    if (from_file > 0) {
        block = in.next(bytes);
        // A block of any other size than requested counts as a failed read.
        if (block == nullptr || bytes != from_file * width) return nullptr;
    }
    if (from_file == wanted) return block;
    // A partial block is copied into padded before the silence is added behind it.
    if (from_file > 0) std::memcpy(padded, block, bytes);
    std::memset(padded + from_file * width, silence, (wanted - from_file) * width);
    return padded;
}

// The byte value of a silent sample: unsigned 8-bit PCM centres on 0x80, the 8-bit companded codings
// have their own zero codes, everything else is silent at 0.
uint8_t silence_byte(uint16_t plain_tag, unsigned width) {
    if (width != 1) return 0x00;
    switch (plain_tag) {
        case kWaveFormatPcm:
            return 0x80;
        case 6:
            return 0xD5;  // A-law
        case 7:
            return 0xFF;  // mu-law
        default:
            return 0x00;
    }
}

}  // namespace

CombineRefusal check_combine(const WaveScan& left, const WaveScan& right, int32_t prefer_right) {
    if (!left.ok() || !right.ok()) return CombineRefusal::bad_wave;
    if (left.format.channels != 1 || right.format.channels != 1) return CombineRefusal::not_mono;
    // The output's fmt chunk has 16 bytes, so an extensible input must name its plain coding.
    if (left.plain_format_tag == kWaveFormatExtensible) return CombineRefusal::bad_wave;
    if (left.format.formatTag != right.format.formatTag || left.format.sampleRate != right.format.sampleRate ||
        left.format.bitsPerSample != right.format.bitsPerSample || left.plain_format_tag != right.plain_format_tag)
        return CombineRefusal::formats_differ;
    const BextChunk* carried = preferred_bext(left, right, prefer_right);
    // With no bext in either input, this check uses kBextMinimumSize; write_wave_combine checks
    // again with the chunk it is given.
    if (output_length(left, right, carried ? carried->size() : kBextMinimumSize) > kMaxRiffLength)
        return CombineRefusal::too_large;
    return CombineRefusal::none;
}

const BextChunk* choose_bext(const WaveScan& left, const WaveScan& right, int32_t prefer_right, BextPtr& stamped) {
    if (const BextChunk* carried = preferred_bext(left, right, prefer_right)) return carried;
    // stamped owns the new chunk; the returned pointer lives only as long as stamped holds it.
    stamped = StampBextChunk(kCombineWavStamp);
    return stamped.get();
}

bool write_wave_combine(ByteStream& left_in, const WaveScan& left, ByteStream& right_in, const WaveScan& right,
                        const BextChunk& bext, ByteStream& out) {
    const unsigned width = left.bytesPerSample;
    const uint64_t left_frames = left.frames();
    const uint64_t right_frames = right.frames();
    const uint64_t frames = std::max(left_frames, right_frames);
    // Example: two 3-byte inputs of 1000 and 1200 frames give 2 x 1200 x 3 = 7200 data bytes.
    const uint64_t data_size = 2 * frames * width;
    if (output_length(left, right, bext.size()) > kMaxRiffLength) return false;

    // An extensible input becomes the plain tag of its sub-format: the output's fmt chunk has 16 bytes.
    const WaveFormatChunk format =
        interleaved_format(left.plain_format_tag, 2, left.format.sampleRate, width, left.format.bitsPerSample);
    if (!write_riff_header(out, 0) || WriteBextChunk(&bext, out) == 0 || !write_format_chunk(out, format) ||
        !write_chunk_header(out, "data", static_cast<uint32_t>(data_size)))
        return false;

    // Frames per block, never more than the whole output; the three buffers of that size are
    // allocated once and reused.
    const size_t block = static_cast<size_t>(std::min(frames, block_frames(uint64_t{2} * width)));
    std::vector<uint8_t> left_buffer, right_buffer, frame_buffer;
    try {
        left_buffer.resize(block * width);
        right_buffer.resize(block * width);
        frame_buffer.resize(2 * block * width);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Silence is chosen from the output's plain tag, so an extensible input pads with its
    // sub-format's zero.
    const uint8_t silence = silence_byte(format.formatTag, width);
    if (!left_in.seek(left.data.body()) || !right_in.seek(right.data.body())) return false;
    BlockReader left_reader(left_in, left_frames * width, block * width);
    BlockReader right_reader(right_in, right_frames * width, block * width);
    for (uint64_t done = 0; done < frames;) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(block, frames - done));
        // Frames each input still has, or 0 once it is exhausted, which turns its remaining blocks
        // into silence.
        const uint64_t left_left = left_frames > done ? left_frames - done : 0;
        const uint64_t right_left = right_frames > done ? right_frames - done : 0;
        const uint8_t* left_samples = channel_block(left_reader, left_left, count, width, silence, left_buffer.data());
        const uint8_t* right_samples =
            channel_block(right_reader, right_left, count, width, silence, right_buffer.data());
        if (left_samples == nullptr || right_samples == nullptr) return false;
        sample_shuffle::interleave_pair(left_samples, right_samples, count, width, frame_buffer.data());
        if (!out.write(frame_buffer.data(), 2 * count * width)) return false;
        done += count;
    }
    return finish_riff_header(out);
}

}  // namespace legacy_conversion

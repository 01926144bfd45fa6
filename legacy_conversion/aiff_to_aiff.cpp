/*
 * Splits a two-channel integer AIFF/AIFC source into two mono plain-AIFF outputs. Each output
 * first gets a 54-byte header with a zero FORM size. The samples are then pulled from the source
 * in blocks of whole frames through a BlockReader, split and put into big-endian order in one
 * pass, and appended to both outputs. Finally finish_aiff pads each output and back-patches its
 * FORM size.
 */
#include "aiff_to_aiff.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "aiff_samples.h"
#include "block_reader.h"
#include "block_size.h"
#include "byte_order.h"
#include "chunk_walk/byte_order.h"
#include "chunk_walk/form.h"
#include "byte_stream.h"

namespace legacy_conversion {
namespace {

constexpr uint64_t kSizeLimit = 0xFFFFFFFFull;
// The sum is 12 + 8 + 18 + 8 + 8 = 54 bytes: the COMM body sits at 20..37, and the SSND offset and
// blockSize sit at 46..53.
constexpr uint64_t kHeaderBytes = 12 + 8 + kAiffCommonSize + 8 + 8;  // FORM, COMM, SSND header

bool write_aiff_headers(ByteStream& out, const AiffSource& source, uint64_t per_channel) {
    uint8_t h[kHeaderBytes] = {};
    // The form's size is completed once the length is known.
    chunk_walk::store_form_header(h, chunk_walk::make_id("FORM"), 0, chunk_walk::make_id("AIFF"));
    chunk_walk::store_chunk_header(h + 12, chunk_walk::make_id("COMM"), kAiffCommonSize, chunk_walk::Endian::big);
    // Each output is mono, so the channel count is 1 whatever the source holds.
    chunk_walk::store_be(h + 20, 1, 2);
    WriteUInt32BE(static_cast<uint32_t>(source.frames), h + 22);
    chunk_walk::store_be(h + 26, source.common.sampleSize, 2);
    RateToExtended(h + 28, source.sample_rate);
    chunk_walk::store_chunk_header(h + 38, chunk_walk::make_id("SSND"), static_cast<uint32_t>(per_channel + 8),
                                   chunk_walk::Endian::big);
    // offset and blockSize stay 0
    return out.write(h, sizeof h);
}

bool finish_aiff(ByteStream& out, uint64_t per_channel) {
    // The SSND size, per_channel + 8, is odd when per_channel is, and an odd chunk gets a pad
    // byte. For example, 1001 frames of 3 bytes give 3003 bytes plus a pad byte, making a
    // 3058-byte file whose FORM size is 3050.
    if (((per_channel + 8) & 1u) && !out.write_zeros(1)) return false;
    const uint64_t length = out.length();
    if (length < 8 || length - 8 > kSizeLimit) return false;
    uint8_t size[4];
    WriteUInt32BE(static_cast<uint32_t>(length - 8), size);
    return out.seek(4) && out.write(size, sizeof size) && out.flush();
}

}  // namespace

bool can_split_to_aiff(const AiffSource& source) {
    if (source.common.channels != 2 || source.common.coding == AiffCoding::big_endian_float) return false;
    const uint64_t per_channel = source.frames * source.bytesPerSample;
    // The +1 allows for the pad byte, and the -8 for the FORM header bytes that the size leaves
    // out; the frame count must also fit the 32-bit numSampleFrames field.
    return source.frames <= kSizeLimit && kHeaderBytes + per_channel + 1 - 8 <= kSizeLimit;
}

bool split_aiff_to_aiffs(ByteStream& in, const AiffSource& source, ByteStream& left, ByteStream& right) {
    if (!can_split_to_aiff(source)) return false;
    const unsigned width = source.bytesPerSample;
    const uint64_t per_channel = source.frames * width;
    if (!write_aiff_headers(left, source, per_channel) || !write_aiff_headers(right, source, per_channel)) return false;

    const uint64_t frames_per_block = std::min(source.frames, block_frames(uint64_t{2} * width));
    // One spare byte keeps the buffer non-empty when the source has no frames.
    std::unique_ptr<uint8_t[]> left_block(new (std::nothrow) uint8_t[frames_per_block * width + 1]);
    std::unique_ptr<uint8_t[]> right_block(new (std::nothrow) uint8_t[frames_per_block * width + 1]);
    if (!left_block || !right_block) return false;
    BlockReader reader(in, source.frames * 2 * width, static_cast<size_t>(frames_per_block * 2 * width));
    for (uint64_t done = 0; done < source.frames;) {
        size_t frame_bytes = 0;
        uint8_t* frames = reader.next(frame_bytes);
        if (frames == nullptr) return false;
        const uint64_t count = frame_bytes / (uint64_t{2} * width);
        const auto bytes = static_cast<size_t>(count * width);
        split_stereo_to_aiff(frames, static_cast<size_t>(count), width, source.common.coding, left_block.get(),
                             right_block.get());
        if (!left.write(left_block.get(), bytes) || !right.write(right_block.get(), bytes)) return false;
        done += count;
    }
    return finish_aiff(left, per_channel) && finish_aiff(right, per_channel);
}

}  // namespace legacy_conversion

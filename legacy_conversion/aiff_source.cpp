/*
 * Validates an AIFF/AIFC stream from its FORM header to the SSND chunk and builds an AiffSource
 * from it. The walk keeps the latest COMM chunk, and the first SSND chunk is read with that COMM
 * and ends the walk. The result carries the sample layout, the rate, the offset of the first
 * sample and the whole frame count. The stream is left at the first sample, so callers can read
 * samples straight after a successful scan.
 */
#include "aiff_source.h"

#include <algorithm>

#include "byte_order.h"
#include "byte_stream.h"
#include "chunk_walk/form.h"
#include "chunk_walker.h"

namespace legacy_conversion {
namespace {

constexpr uint32_t kSoundDataHeaderSize = 8;  // offset and blockSize

// AIFF ids are printable ASCII; DEL is let through as older writers used it.
bool is_aiff_id(const ChunkHeader& chunk) {
    return std::all_of(chunk.id.begin(), chunk.id.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 32 && u <= 127;
    });
}

std::optional<AiffCommonChunk> read_common(ByteStream& in, const ChunkHeader& chunk, bool is_aifc) {
    if (!chunk.complete()) return std::nullopt;
    uint8_t body[kAifcCommonMinSize] = {};
    // At most 22 bytes are read, enough for the AIFC compression type; a shorter chunk reads only
    // its own size, and parse_aiff_common decides whether that is enough.
    const auto wanted = static_cast<size_t>(std::min<uint64_t>(chunk.size, sizeof body));
    if (!in.read_exact(body, wanted)) return std::nullopt;
    return parse_aiff_common({body, wanted}, is_aifc);
}

// Finishes the description from the SSND chunk whose body starts at the stream's position.
std::optional<AiffSource> read_sound_data(ByteStream& in, const AiffCommonChunk& common, const ChunkHeader& chunk) {
    if (chunk.size < kSoundDataHeaderSize || !chunk.complete()) return std::nullopt;
    uint8_t header[kSoundDataHeaderSize];
    if (!in.read_exact(header, sizeof header)) return std::nullopt;
    const uint32_t offset = ReadUInt32BE(header);  // bytes before the first sample, not samples
    const uint64_t available = chunk.size - kSoundDataHeaderSize;
    // The offset skips bytes inside the chunk, so it cannot be larger than the bytes after the
    // 8-byte header.
    if (offset > available) return std::nullopt;

    AiffSource source;
    source.common = common;
    source.bytesPerSample = aiff_bytes_per_sample(common);
    source.sample_rate = ExtendedToRate(common.sampleRate.data());
    if (common.channels == 0 || source.bytesPerSample == 0 || source.sample_rate == 0) return std::nullopt;
    source.data_start = chunk.body() + kSoundDataHeaderSize + offset;
    // A trailing partial frame is dropped: a 1012-byte chunk with offset 4 and 2 channels of 2
    // bytes holds 1000 sample bytes, which is 250 frames.
    source.frames = (available - offset) / source.frame_bytes();
    if (!in.seek(source.data_start)) return std::nullopt;
    return source;
}

}  // namespace

std::optional<AiffSource> scan_aiff_source(ByteStream& in) {
    uint8_t head[chunk_walk::kFormHeaderSize];
    if (!in.seek(0) || !in.read_exact(head, sizeof head)) return std::nullopt;
    const auto form = chunk_walk::read_form(head);
    if (!form || !form->is("FORM")) return std::nullopt;
    const bool is_aifc = form->type_is("AIFC");
    if (!is_aifc && !form->type_is("AIFF")) return std::nullopt;

    std::optional<AiffCommonChunk> common;
    ChunkWalker walker(in, sizeof head, /*big_endian=*/true);
    ChunkHeader chunk;
    while (walker.next(chunk)) {
        if (!is_aiff_id(chunk)) return std::nullopt;
        if (chunk.is("SSND")) {
            if (!common) return std::nullopt;  // no format to read the samples with
            return read_sound_data(in, *common, chunk);
        }
        if (chunk.is("COMM")) {
            // A later COMM replaces an earlier one, so only the last COMM before SSND counts.
            common = read_common(in, chunk, is_aifc);
            if (!common) return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace legacy_conversion

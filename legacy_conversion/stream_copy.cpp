/*
 * Moves bytes from one input to any number of outputs through one buffer of at most
 * kCopyPieceBytes, and copies a whole chunk as header, body and pad written to each output.
 */
#include "stream_copy.h"

#include <algorithm>
#include <new>
#include <vector>

#include "block_size.h"
#include "byte_stream.h"
#include "wave_format.h"

namespace legacy_conversion {

bool copy_bytes(ByteStream& in, uint64_t n, std::span<ByteStream* const> outputs) {
    if (n == 0) return true;
    std::vector<uint8_t> piece;
    try {
        // The buffer is never larger than n; a failed allocation returns false instead of
        // throwing.
        piece.resize(static_cast<size_t>(std::min(n, kCopyPieceBytes)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    while (n > 0) {
        // Each piece is read once and written to every output before the next read, so all outputs
        // advance together.
        const size_t count = static_cast<size_t>(std::min<uint64_t>(n, piece.size()));
        if (!in.read_exact(piece.data(), count)) return false;
        for (ByteStream* out : outputs)
            if (!out->write(piece.data(), count)) return false;
        n -= count;
    }
    return true;
}

bool copy_bytes(ByteStream& in, uint64_t n, ByteStream& out) {
    ByteStream* outputs[] = {&out};
    return copy_bytes(in, n, outputs);
}

bool copy_chunk(ByteStream& in, const ChunkHeader& chunk, std::span<ByteStream* const> outputs) {
    if (!chunk.complete() || !in.seek(chunk.body())) return false;
    // The four-byte id gets a terminator for write_chunk_header.
    char id[5] = {chunk.id[0], chunk.id[1], chunk.id[2], chunk.id[3], 0};
    for (ByteStream* out : outputs)
        if (!write_chunk_header(*out, id, static_cast<uint32_t>(chunk.size))) return false;
    if (!copy_bytes(in, chunk.size, outputs)) return false;
    if (chunk.odd())
        for (ByteStream* out : outputs)
            if (!out->write_zeros(1)) return false;
    return true;
}

}  // namespace legacy_conversion

/*
 * Turns the raw bytes of one chunk header into a ChunkHeader at the cursor and moves the cursor
 * past that chunk's body and padding. decode() reads the id and size for the walk's header shape,
 * with_size() sets size and the bytes present, and pass() advances or ends the walk. take() runs
 * decode() then pass(), and next_position() gates each read.
 */
#include "chunk_walk/walker.h"

#include <algorithm>

#include "chunk_walk/safe_size.h"

namespace chunk_walk {

std::optional<uint64_t> Walker::next_position() const {
    // ended_ is set only by pass(); fits() also ends the walk once fewer than header_bytes()
    // remain after the cursor.
    if (ended_ || !fits(cursor_, header_bytes(), file_size_)) return std::nullopt;
    return cursor_;
}

ChunkHeader Walker::decode(const uint8_t* raw) const {
    ChunkHeader chunk;
    chunk.id = id_from(raw);
    chunk.position = cursor_;
    chunk.header_bytes = static_cast<uint8_t>(header_bytes());
    switch (shape_) {
        case HeaderShape::riff:
            return with_size(chunk, load(raw + 4, 4, order_));
        case HeaderShape::wave64: {
            std::copy_n(raw, chunk.guid.size(), chunk.guid.begin());
            chunk.alignment = 8;
            const uint64_t stated = le64(raw + 16);
            // A Wave64 size counts its own 24-byte header: a stated 40 gives a body of 16, and a
            // stated size below 24 makes the chunk unsized with size 0.
            chunk.sized = stated >= chunk.header_bytes;
            return with_size(chunk, chunk.sized ? stated - chunk.header_bytes : 0);
        }
        case HeaderShape::caf: {
            chunk.alignment = 1;
            const uint64_t stated = be64(raw + 4);
            // Only the last chunk, the audio data, may leave its size open while it is being written.
            if (stated == UINT64_MAX && chunk.is("data"))
                return with_size(chunk, file_size_ - std::min(file_size_, chunk.body()));
            return with_size(chunk, stated);
        }
    }
    return chunk;
}

ChunkHeader Walker::with_size(ChunkHeader chunk, uint64_t size) const {
    chunk.size = size;
    // present is clipped to the file: body at 990, size 100, file 1000 gives 10.
    chunk.present = present(chunk.body(), size, file_size_);
    return chunk;
}

void Walker::pass(const ChunkHeader& chunk) {
    const auto end = chunk.end();
    // UINT64_MAX marks an end that is no position, such as an unsized chunk, so the walk stops
    // there instead of jumping to it.
    if (end == UINT64_MAX) {
        ended_ = true;
        return;
    }
    cursor_ = end;
}

ChunkHeader Walker::take(const uint8_t* raw) {
    ChunkHeader chunk = decode(raw);
    pass(chunk);
    return chunk;
}

}  // namespace chunk_walk

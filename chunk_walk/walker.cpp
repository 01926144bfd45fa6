#include "chunk_walk/walker.h"

#include "chunk_walk/safe_size.h"

namespace chunk_walk {

std::optional<uint64_t> Walker::next_position() const {
    if (ended_ || !fits(cursor_, kChunkHeaderSize, file_size_)) return std::nullopt;
    return cursor_;
}

ChunkHeader Walker::decode(const uint8_t* raw) const {
    ChunkHeader chunk;
    chunk.id = id_from(raw);
    chunk.position = cursor_;
    return with_size(chunk, load(raw + 4, 4, order_));
}

ChunkHeader Walker::with_size(ChunkHeader chunk, uint64_t size) const {
    chunk.size = size;
    chunk.present = present(chunk.body(), size, file_size_);
    return chunk;
}

void Walker::pass(const ChunkHeader& chunk) {
    const auto end = safe_add(chunk.body(), chunk.size, chunk.size & 1u);
    if (!end) {
        ended_ = true;
        return;
    }
    cursor_ = *end;
}

ChunkHeader Walker::take(const uint8_t* raw) {
    ChunkHeader chunk = decode(raw);
    pass(chunk);
    return chunk;
}

}  // namespace chunk_walk

// Walks the chunks of a RIFF, RF64/BW64 or AIFF/AIFC file one 8-byte header at a time. The walker
// does no I/O: the caller reads the header bytes at next_position() however it reads its file,
// and decides for itself what a chunk that runs past the end of the file means. Every position is
// 64-bit and checked: the next header starts at the end of the current body plus its pad byte,
// so the walk only moves forward and ends.
#pragma once

#include <cstdint>
#include <optional>

#include "chunk_walk/byte_order.h"
#include "chunk_walk/chunk_header.h"

namespace chunk_walk {

class Walker {
public:
    // Sizes in `order`; the first header at `start` (12 after a form header); `file_size` bounds
    // every header and gives each chunk's bytes present.
    Walker(Endian order, uint64_t start, uint64_t file_size) : order_(order), cursor_(start), file_size_(file_size) {}

    // Where the next header starts, or nothing once fewer than 8 bytes are left there.
    std::optional<uint64_t> next_position() const;

    // The chunk whose header bytes were read at next_position(), with its declared size; the walk
    // does not move.
    ChunkHeader decode(const uint8_t* raw) const;
    // The chunk with a size given elsewhere (an RF64 ds64 chunk) in place of the declared one.
    ChunkHeader with_size(ChunkHeader chunk, uint64_t size) const;
    // Moves the walk past the chunk's body and pad byte; a chunk whose end is no position ends it.
    void pass(const ChunkHeader& chunk);
    // decode() and pass() in one.
    ChunkHeader take(const uint8_t* raw);

    // Reads the next header through read(offset, buffer, 8), which returns true when it got all 8
    // bytes, and takes it. Nothing at the end of the walk or when the read fails.
    template <class Read>
    std::optional<ChunkHeader> next(Read&& read) {
        const auto at = next_position();
        if (!at) return std::nullopt;
        uint8_t raw[kChunkHeaderSize];
        if (!read(*at, raw, sizeof raw)) return std::nullopt;
        return take(raw);
    }

    uint64_t file_size() const { return file_size_; }

private:
    Endian order_;
    uint64_t cursor_;
    uint64_t file_size_;
    bool ended_ = false;
};

}  // namespace chunk_walk

// Walks the chunks of a RIFF, RF64/BW64, AIFF/AIFC, Wave64 or CAF file one header at a time. The
// walker does no I/O: the caller reads the header bytes at next_position() however it reads its
// file, and decides for itself what a chunk that runs past the end of the file means. Every
// position is 64-bit and checked: the next header starts at the end of the current body plus its
// padding, so the walk only moves forward and ends. Nothing here throws: the end of the walk, a
// header that cannot be read or a size that would overflow all give an empty optional.
#pragma once

#include <cstdint>
#include <optional>

#include "chunk_walk/byte_order.h"
#include "chunk_walk/chunk_header.h"
#include "chunk_walk/form.h"

namespace chunk_walk {

class Walker {
public:
    // Sizes in `order` (RIFF-shaped headers; Wave64 and CAF have their own); the first header at
    // `start` (12 after a RIFF or IFF form header); `file_size` bounds every header and gives each
    // chunk's bytes present.
    Walker(Endian order, uint64_t start, uint64_t file_size, HeaderShape shape = HeaderShape::riff)
        : order_(order), shape_(shape), cursor_(start), file_size_(file_size) {}
    // From the form's first chunk, with the form's header shape and byte order.
    Walker(const Form& form, uint64_t file_size) : Walker(form.order, form.first_chunk, file_size, form.shape) {}

    // Bytes in each chunk header of this walk: 8, or 24 in Wave64, 12 in CAF.
    uint64_t header_bytes() const { return header_size(shape_); }

    // Where the next header starts, or nothing once fewer than header_bytes() are left there.
    std::optional<uint64_t> next_position() const;

    // The chunk whose header bytes were read at next_position(), with its declared size; the walk
    // does not move.
    ChunkHeader decode(const uint8_t* raw) const;
    // The chunk with a size given elsewhere (an RF64 ds64 chunk) in place of the declared one.
    ChunkHeader with_size(ChunkHeader chunk, uint64_t size) const;
    // Moves the walk past the chunk's body and padding; a chunk whose end is no position ends it.
    void pass(const ChunkHeader& chunk);
    // decode() and pass() in one.
    ChunkHeader take(const uint8_t* raw);

    // Reads the next header through read(offset, buffer, header_bytes()), which returns true when
    // it got them all, and takes it. Nothing at the end of the walk or when the read fails.
    template <class Read>
    std::optional<ChunkHeader> next(Read&& read) {
        const auto at = next_position();
        if (!at) return std::nullopt;
        uint8_t raw[kLongestChunkHeader];
        if (!read(*at, raw, static_cast<std::size_t>(header_bytes()))) return std::nullopt;
        return take(raw);
    }

    uint64_t file_size() const { return file_size_; }

private:
    Endian order_;
    HeaderShape shape_;
    uint64_t cursor_;
    uint64_t file_size_;
    bool ended_ = false;
};

}  // namespace chunk_walk

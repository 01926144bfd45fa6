// Copying chunk bodies between byte streams in bounded pieces.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "chunk_walker.h"

namespace legacy_conversion {

class ByteStream;

// Copies exactly n bytes from the input's position to every output, in pieces of at most
// kCopyPieceBytes. False on a short read or any failed write.
bool copy_bytes(ByteStream& in, uint64_t n, std::span<ByteStream* const> outputs);
bool copy_bytes(ByteStream& in, uint64_t n, ByteStream& out);

// Writes a chunk of the input unchanged to every output: header, body and a zero pad byte when the
// size is odd. The chunk must be complete.
bool copy_chunk(ByteStream& in, const ChunkHeader& chunk, std::span<ByteStream* const> outputs);

}  // namespace legacy_conversion

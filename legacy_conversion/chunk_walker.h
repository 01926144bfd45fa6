// Walks the chunks of a RIFF (little-endian sizes) or IFF (big-endian sizes) byte stream one header
// at a time, on the shared chunk walk. A chunk that runs past the end of the stream is kept with
// the bytes it has (ChunkHeader::present); the caller decides what a short chunk means.
#pragma once

#include <cstdint>

#include "byte_stream.h"
#include "chunk_walk/chunk_header.h"
#include "chunk_walk/walker.h"

namespace legacy_conversion {

using chunk_walk::ChunkHeader;

class ChunkWalker {
public:
    ChunkWalker(ByteStream& in, uint64_t start, bool big_endian = false)
        : in_(in), walk_(big_endian ? chunk_walk::Endian::big : chunk_walk::Endian::little, start, in.length()) {}

    // Reads the next chunk header and leaves the stream at its body. False when fewer than 8 bytes
    // are left or a seek or read failed (see Failed()).
    bool next(ChunkHeader& chunk);
    bool failed() const { return failed_; }

private:
    ByteStream& in_;
    chunk_walk::Walker walk_;
    bool failed_ = false;
};

}  // namespace legacy_conversion

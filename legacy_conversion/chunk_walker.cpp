/*
 * Reads chunk headers from a ByteStream at the positions the shared walker chooses, latching seek
 * and read failures.
 */
#include "chunk_walker.h"

namespace legacy_conversion {

bool ChunkWalker::next(ChunkHeader& chunk) {
    if (failed_) return false;
    const auto at = walk_.next_position();
    if (!at) return false;
    uint8_t header[chunk_walk::kChunkHeaderSize];
    // Once failed_ is set, later calls return false without touching the stream.
    if (!in_.seek(*at) || !in_.read_exact(header, sizeof header)) {
        failed_ = true;
        return false;
    }
    chunk = walk_.take(header);
    return true;
}

}  // namespace legacy_conversion

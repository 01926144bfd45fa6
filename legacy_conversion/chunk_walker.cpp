#include "chunk_walker.h"

namespace vantrel::legacy {

bool ChunkWalker::Next(ChunkHeader& chunk) {
    if (failed_) return false;
    const auto at = walk_.next_position();
    if (!at) return false;
    uint8_t header[chunk_walk::kChunkHeaderSize];
    if (!in_.Seek(*at) || !in_.ReadExact(header, sizeof header)) {
        failed_ = true;
        return false;
    }
    chunk = walk_.take(header);
    return true;
}

}  // namespace vantrel::legacy

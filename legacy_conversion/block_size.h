// How much data moves per read and write. Blocks are a fixed number of bytes, so memory use does
// not depend on the file's length or sample format, and each system call moves a large piece.
#pragma once

#include <algorithm>
#include <cstdint>

namespace legacy_conversion {

// Interleaved sample bytes read per block.
inline constexpr uint64_t kBlockBytes = uint64_t{1} << 20;
// Bytes per piece of other chunk bodies.
inline constexpr uint64_t kCopyPieceBytes = uint64_t{1} << 20;

// Whole frames of `frame_bytes` bytes in one block (at least one).
inline uint64_t block_frames(uint64_t frame_bytes) {
    return frame_bytes == 0 ? 1 : std::max<uint64_t>(1, kBlockBytes / frame_bytes);
}

}  // namespace legacy_conversion

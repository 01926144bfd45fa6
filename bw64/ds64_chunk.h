// The "ds64" chunk of RF64/BW64 as this reader takes it: whole, with its table inside the body.
#pragma once

#include <cstdint>
#include <vector>

#include "chunk_walk/ds64_chunk.h"

namespace bw64 {

using chunk_walk::Ds64Chunk;
using chunk_walk::Ds64Sizes;

// Throws Error when the body is short or its table runs past the body.
Ds64Chunk parse_ds64_chunk(const std::vector<uint8_t>& body);

}  // namespace bw64

// Chunk headers and ids, as the shared chunk walk defines them.
#pragma once

#include "chunk_walk/chunk_header.h"

namespace bw64 {

using chunk_walk::ChunkHeader;
using chunk_walk::ChunkId;
using chunk_walk::id_is;
using chunk_walk::id_text;
using chunk_walk::is_printable_id;
using chunk_walk::make_id;
using chunk_walk::printable_id_text;

}  // namespace bw64

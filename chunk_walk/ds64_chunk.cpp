#include "chunk_walk/ds64_chunk.h"

#include <algorithm>

#include "chunk_walk/byte_order.h"

namespace chunk_walk {

std::optional<uint64_t> Ds64Chunk::size_of(const ChunkId& id) const {
    if (id_is(id, "data")) return data_size;
    for (const auto& entry : table)
        if (entry.id == id) return entry.size;
    return std::nullopt;
}

Ds64Chunk decode_ds64_chunk(const uint8_t* body, std::size_t size) {
    Ds64Chunk ds64;
    if (size >= 8) ds64.riff_size = le64(body);
    if (size >= 16) ds64.data_size = le64(body + 8);
    if (size >= 24) ds64.sample_count = le64(body + 16);
    if (size < kDs64FixedSize) return ds64;
    ds64.table_length = le32(body + 24);
    // Only the entries the body holds: a hostile count can neither overflow nor allocate.
    const std::size_t held = std::min<std::size_t>(*ds64.table_length, (size - kDs64FixedSize) / kDs64EntrySize);
    ds64.table.resize(held);
    for (std::size_t i = 0; i < held; ++i) {
        const uint8_t* entry = body + kDs64FixedSize + i * kDs64EntrySize;
        ds64.table[i] = {id_from(entry), le64(entry + 4)};
    }
    return ds64;
}

}  // namespace chunk_walk

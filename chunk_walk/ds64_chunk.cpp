#include "chunk_walk/ds64_chunk.h"

#include <algorithm>

#include "chunk_walk/byte_order.h"

namespace chunk_walk {
namespace {

thread_local uint64_t id_comparisons = 0;

bool id_before(const ChunkId& a, const ChunkId& b) {
    ++id_comparisons;
    return a < b;
}

}  // namespace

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

Ds64Sizes::Ds64Sizes(const Ds64Chunk& ds64) : data_size_(ds64.data_size), by_id_(ds64.table) {
    // Stable, so that of entries with one id the table's first leads its run and is the one kept.
    std::stable_sort(by_id_.begin(), by_id_.end(),
                     [](const Ds64Entry& a, const Ds64Entry& b) { return id_before(a.id, b.id); });
    // Sorted, so an entry not before the next has the same id.
    const auto kept = std::unique(by_id_.begin(), by_id_.end(),
                                  [](const Ds64Entry& a, const Ds64Entry& b) { return !id_before(a.id, b.id); });
    by_id_.erase(kept, by_id_.end());
}

std::optional<uint64_t> Ds64Sizes::size_of(const ChunkId& id) const {
    if (id_is(id, "data")) return data_size_;
    const auto at = std::lower_bound(by_id_.begin(), by_id_.end(), id, [](const Ds64Entry& entry, const ChunkId& key) {
        return id_before(entry.id, key);
    });
    if (at == by_id_.end() || id_before(id, at->id)) return std::nullopt;
    return at->size;
}

uint64_t ds64_id_comparisons() { return id_comparisons; }

}  // namespace chunk_walk

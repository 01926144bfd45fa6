// The "ds64" chunk of RF64 and BW64: the 64-bit sizes that do not fit the 32-bit fields, then a
// table of other chunks' sizes. The decoder gives what the body holds; what a short body or a
// table that runs past it means is each reader's to decide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "chunk_walk/chunk_header.h"

namespace chunk_walk {

// RIFF size, data size, sample count and the table's length.
inline constexpr std::size_t kDs64FixedSize = 28;
inline constexpr std::size_t kDs64EntrySize = 12;

struct Ds64Entry {
    ChunkId id{};
    uint64_t size = 0;

    bool operator==(const Ds64Entry&) const = default;
};

struct Ds64Chunk {
    std::optional<uint64_t> riff_size;
    std::optional<uint64_t> data_size;
    std::optional<uint64_t> sample_count;
    std::optional<uint32_t> table_length;  // the entries the table declares
    std::vector<Ds64Entry> table;          // the whole entries the body holds, at most table_length

    bool complete() const { return table_length && table.size() == *table_length; }

    bool operator==(const Ds64Chunk&) const = default;
};

Ds64Chunk decode_ds64_chunk(const uint8_t* body, std::size_t size);

// The sizes a decoded ds64 chunk gives, indexed once by id: a file may hold as many chunks sized
// there as its table has entries, so each lookup costs the logarithm of the table's length
// rather than a walk along it.
class Ds64Sizes {
public:
    Ds64Sizes() = default;
    explicit Ds64Sizes(const Ds64Chunk& ds64);

    // The 64-bit size of a chunk whose 32-bit field reads 0xFFFFFFFF: data's own field, else the
    // table's first entry for the id, however many chunks of that id the file holds.
    std::optional<uint64_t> size_of(const ChunkId& id) const;

private:
    std::optional<uint64_t> data_size_;
    std::vector<Ds64Entry> by_id_;  // sorted by id, one entry per id: the first the table gives
};

// The ids Ds64Sizes has compared on the calling thread, building its index and looking sizes up;
// the tests bound a whole walk's work with it.
uint64_t ds64_id_comparisons();

}  // namespace chunk_walk

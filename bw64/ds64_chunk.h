// The "ds64" chunk of RF64/BW64: the 64-bit sizes that do not fit the 32-bit RIFF fields.
#pragma once

#include <cstdint>
#include <vector>

#include "bw64/chunk_header.h"

namespace bw64 {

struct Ds64Chunk {
    struct Entry {
        ChunkId id{};
        uint64_t size = 0;
    };
    uint64_t riff_size = 0;
    uint64_t data_size = 0;
    uint64_t sample_count = 0;
    std::vector<Entry> table;  // sizes of other chunks whose 32-bit field reads 0xFFFFFFFF
};

// Throws Bw64Error when the body is short or its table runs past the body.
Ds64Chunk parse_ds64_chunk(const std::vector<uint8_t>& body);

}  // namespace bw64

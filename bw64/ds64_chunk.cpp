#include "bw64/ds64_chunk.h"

#include <cstring>

#include "bw64/error.h"
#include "chunk_walk/byte_order.h"

namespace bw64 {

Ds64Chunk parse_ds64_chunk(const std::vector<uint8_t>& body) {
    constexpr std::size_t kFixed = 28;
    constexpr std::size_t kEntry = 12;
    if (body.size() < kFixed) throw Bw64Error("ds64 chunk is shorter than 28 bytes");
    const uint8_t* p = body.data();
    Ds64Chunk ds64;
    ds64.riff_size = chunk_walk::le64(p);
    ds64.data_size = chunk_walk::le64(p + 8);
    ds64.sample_count = chunk_walk::le64(p + 16);
    uint32_t entries = chunk_walk::le32(p + 24);
    // Compare before multiplying so a hostile count cannot overflow or allocate.
    if (entries > (body.size() - kFixed) / kEntry) throw Bw64Error("ds64 table runs past the ds64 chunk");
    ds64.table.resize(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = p + kFixed + i * kEntry;
        std::memcpy(ds64.table[i].id.data(), e, 4);
        ds64.table[i].size = chunk_walk::le64(e + 4);
    }
    return ds64;
}

}  // namespace bw64

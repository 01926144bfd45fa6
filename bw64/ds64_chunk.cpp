/*
 * Turns chunk_walk's ds64 decoding into a throwing parse: an empty table_length or an incomplete
 * table becomes Error.
 */
#include "ds64_chunk.h"

#include "bw64/error.h"

namespace bw64 {

Ds64Chunk parse_ds64_chunk(const std::vector<uint8_t>& body) {
    Ds64Chunk ds64 = chunk_walk::decode_ds64_chunk(body.data(), body.size());
    if (!ds64.table_length) throw Error("ds64 chunk is shorter than 28 bytes");
    if (!ds64.complete()) throw Error("ds64 table runs past the ds64 chunk");
    return ds64;
}

}  // namespace bw64

// Walks arbitrary bytes as a chunked form, in the form's own header shape or, for bytes of no known
// form, in the shape and byte order the first byte picks. Every header read must lie inside the
// input, every chunk's bytes present inside the input and within its size, and the walk must only
// move forward. The first chunk is also given a 64-bit size from the input, as an RF64 ds64 chunk
// would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "chunk_walk/byte_order.h"
#include "chunk_walk/form.h"
#include "chunk_walk/walker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < chunk_walk::kFormHeaderSize + 8) return 0;
    const uint64_t given = chunk_walk::le64(data + size - 8);
    const auto form = chunk_walk::read_form(data, size);
    const auto shape = static_cast<chunk_walk::HeaderShape>((data[0] >> 1) % 3);
    chunk_walk::Walker walk = form ? chunk_walk::Walker(*form, size)
                                   : chunk_walk::Walker(static_cast<chunk_walk::Endian>(data[0] & 1),
                                                        chunk_walk::kFormHeaderSize, size, shape);
    uint64_t last = 0;
    bool first = true;
    while (const auto at = walk.next_position()) {
        if (*at > size || size - *at < walk.header_bytes()) std::abort();
        if (!first && *at <= last) std::abort();
        last = *at;
        auto chunk = walk.decode(data + *at);
        if (first && form && form->ds64) chunk = walk.with_size(chunk, given);
        first = false;
        if (chunk.position != *at || chunk.header_bytes != walk.header_bytes() || chunk.present > chunk.size)
            std::abort();
        if (chunk.body() > size || chunk.present > size - chunk.body()) std::abort();
        if (!chunk.sized && (chunk.size != 0 || chunk.end() != UINT64_MAX)) std::abort();
        if (chunk.sized && chunk.complete() && chunk.end() < chunk.body() + chunk.size) std::abort();
        if (chunk.end() != UINT64_MAX && chunk.end() % chunk.alignment != chunk.body() % chunk.alignment) std::abort();
        volatile uint8_t sink = 0;
        for (uint64_t i = 0; i < chunk.present; i += 97) sink = sink ^ data[chunk.body() + i];
        walk.pass(chunk);
    }
    return 0;
}

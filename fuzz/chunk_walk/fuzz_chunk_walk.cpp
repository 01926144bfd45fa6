// Walks arbitrary bytes as a chunked form, in the form's own header shape or, for bytes of no known
// form, in the shape and byte order the first byte picks. Every header read must lie inside the
// input, every chunk's bytes present inside the input and within its size, and the walk must only
// move forward. The first chunk is also given a 64-bit size from the input, as an RF64 ds64 chunk
// would. A RIFF-shaped form header and chunk header, written again from what was read, are the
// bytes read.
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
    const auto order = form ? form->order : static_cast<chunk_walk::Endian>(data[0] & 1);
    chunk_walk::Walker walk =
        form ? chunk_walk::Walker(*form, size) : chunk_walk::Walker(order, chunk_walk::kFormHeaderSize, size, shape);
    const bool riff_shaped =
        form ? form->shape == chunk_walk::HeaderShape::riff : shape == chunk_walk::HeaderShape::riff;
    uint8_t written[chunk_walk::kFormHeaderSize];
    if (form && riff_shaped) {
        chunk_walk::store_form_header(written, form->id, static_cast<uint32_t>(form->size), form->type);
        if (std::memcmp(written, data, sizeof written) != 0) std::abort();
    }
    uint64_t last = 0;
    bool first = true;
    while (const auto at = walk.next_position()) {
        if (*at > size || size - *at < walk.header_bytes()) std::abort();
        if (!first && *at <= last) std::abort();
        last = *at;
        auto chunk = walk.decode(data + *at);
        if (riff_shaped) {
            chunk_walk::store_chunk_header(written, chunk.id, static_cast<uint32_t>(chunk.size), order);
            if (std::memcmp(written, data + *at, chunk_walk::kChunkHeaderSize) != 0) std::abort();
        }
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

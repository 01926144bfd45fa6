// Decodes arbitrary bytes as a fmt and as a ds64 body. A field is given exactly when the body holds
// it, a ds64 table never holds more entries than the body has room for or than it declares, and
// nothing is read past the body (the sanitizers watch the input's end). The fmt encoder gives back
// the first 16 bytes of every body decoded. The ds64 sizes give each id its first entry's size.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "chunk_walk/ds64_chunk.h"
#include "chunk_walk/format_chunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto fmt = chunk_walk::decode_format_chunk(data, size);
    if (fmt.has_value() != (size >= chunk_walk::kFormatFieldsSize)) std::abort();
    if (fmt) {
        if (fmt->extension_size.has_value() != (size >= 18) || fmt->channel_mask.has_value() != (size >= 24) ||
            fmt->sub_format_tag.has_value() != (size >= 26) ||
            fmt->sub_format.has_value() != (size >= chunk_walk::kExtensibleFormatSize))
            std::abort();
        const uint16_t coding = fmt->coding();
        if (!fmt->extensible() && coding != fmt->format_tag) std::abort();
        if (fmt->sub_format_is(chunk_walk::kFormatPcm) && fmt->sub_format_tag != chunk_walk::kFormatPcm) std::abort();
        const auto encoded = chunk_walk::encode_format_fields(*fmt);
        if (std::memcmp(encoded.data(), data, encoded.size()) != 0) std::abort();
    }

    const auto ds64 = chunk_walk::decode_ds64_chunk(data, size);
    if (ds64.riff_size.has_value() != (size >= 8) || ds64.table_length.has_value() != (size >= 28)) std::abort();
    if (ds64.table_length) {
        if (ds64.table.size() > *ds64.table_length) std::abort();
        if (ds64.table.size() > (size - chunk_walk::kDs64FixedSize) / chunk_walk::kDs64EntrySize) std::abort();
        if (!ds64.complete() && ds64.table.size() != (size - chunk_walk::kDs64FixedSize) / chunk_walk::kDs64EntrySize)
            std::abort();
    } else if (!ds64.table.empty() || ds64.complete()) {
        std::abort();
    }
    // Every entry's id has the size of its first entry, "data" its own field's; each lookup compares
    // at most a logarithm of the table's length of ids.
    std::map<chunk_walk::ChunkId, uint64_t> first_sizes;
    for (const auto& entry : ds64.table) first_sizes.try_emplace(entry.id, entry.size);
    const chunk_walk::Ds64Sizes sizes(ds64);
    const uint64_t most_compared = std::bit_width(ds64.table.size()) + 1;
    for (const auto& entry : ds64.table) {
        const uint64_t before = chunk_walk::ds64_id_comparisons();
        const auto found = sizes.size_of(entry.id);
        if (chunk_walk::ds64_id_comparisons() - before > most_compared) std::abort();
        if (entry.id == chunk_walk::make_id("data") ? found != ds64.data_size : found != first_sizes.at(entry.id))
            std::abort();
    }
    return 0;
}

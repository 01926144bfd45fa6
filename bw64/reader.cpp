#include "bw64/reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ds64_chunk.h"
#include "bw64/error.h"
#include "chunk_walk/form.h"
#include "chunk_walk/walker.h"

namespace bw64 {
namespace {

constexpr uint32_t kSizeInDs64 = 0xFFFFFFFFu;

std::string describe(const ChunkHeader& h) {
    char where[32];
    std::snprintf(where, sizeof where, "0x%llX", static_cast<unsigned long long>(h.position));
    return "chunk \"" + printable_id_text(h.id) + "\" at " + where;
}

// The 64-bit size of a chunk whose 32-bit field was left at 0xFFFFFFFF in an RF64 file.
uint64_t size_from_ds64(const Ds64Sizes& ds64, const ChunkId& id, uint32_t size32) {
    if (size32 != kSizeInDs64) return size32;
    return ds64.size_of(id).value_or(size32);
}

}  // namespace

Reader::Reader(const std::string& path) : Reader(open_file_source(path)) {}

Reader::Reader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) { parse(); }

void Reader::parse() {
    const uint64_t file_size = source_->size();
    uint8_t head[chunk_walk::kFormHeaderSize];
    if (source_->read_at(0, head, sizeof head) != sizeof head) throw Error("file is too short for a RIFF header");
    const auto form = chunk_walk::read_form(head);
    const bool is_riff = form && form->is("RIFF");
    const bool is_rf64 = form && form->ds64;
    if (!is_riff && !is_rf64) throw Error("not a RIFF, RF64 or BW64 file");
    if (!form->type_is("WAVE")) throw Error("not a WAVE file");

    // Chunks inside the declared form must fit the file. Some tools append chunks without
    // updating the form's size, so the walk goes on to the physical end of the file while what
    // follows still reads as a chunk, and stops quietly at the first bytes that do not.
    uint64_t declared_end = file_size;
    auto limit_to = [&](uint64_t form_size) {
        if (form_size >= 4 && form_size <= file_size - 8) declared_end = form_size + 8;
    };
    if (is_riff) limit_to(form->size);

    std::optional<Ds64Sizes> ds64;
    std::optional<std::vector<uint8_t>> fmt_body;
    std::optional<ChunkHeader> data;
    chunk_walk::Walker walk(chunk_walk::Endian::little, chunk_walk::kFormHeaderSize, file_size);
    while (const auto pos = walk.next_position()) {
        uint8_t raw[chunk_walk::kChunkHeaderSize];
        if (source_->read_at(*pos, raw, sizeof raw) != sizeof raw) break;
        ChunkHeader h = walk.decode(raw);
        if (is_rf64 && *pos == 12 && !h.is("ds64")) throw Error("RF64 file does not start with a ds64 chunk");
        if (ds64) h = walk.with_size(h, size_from_ds64(*ds64, h.id, static_cast<uint32_t>(h.size)));
        // A size past the end of the file is refused, unless the chunk lies after the declared form.
        const bool fits = h.complete();
        if (*pos >= declared_end && (!fits || !h.printable_id())) break;
        if (!fits) throw Error(describe(h) + " runs past the end of the file");
        chunks_.push_back(h);

        if (h.is("ds64") && *pos == 12) {
            const Ds64Chunk decoded = parse_ds64_chunk(read_chunk_data(h));
            ds64.emplace(decoded);
            limit_to(*decoded.riff_size);
        } else if (h.is("fmt ") && !fmt_body) {
            fmt_body = read_chunk_data(h);
        } else if (h.is("data") && !data) {
            data = h;
        } else if (h.is("chna") && !chna_) {
            chna_ = parse_chna_chunk(read_chunk_data(h));
        } else if (h.is("axml") && !axml_) {
            axml_ = AxmlChunk{read_chunk_data(h)};
        }
        walk.pass(h);
    }

    if (!fmt_body) throw Error("missing fmt chunk");
    if (!data) throw Error("missing data chunk");
    format_ = parse_format_chunk(*fmt_body);
    data_offset_ = data->body();
    frame_count_ = data->size / format_.block_align();
}

uint64_t Reader::read_pcm(uint8_t* into, uint64_t frames) {
    const uint64_t align = format_.block_align();
    const uint64_t wanted = std::min(frames, frame_count_ - frame_position_);
    if (wanted == 0) return 0;
    const uint64_t got = source_->read_at(data_offset_ + frame_position_ * align, into, wanted * align);
    const uint64_t whole = got / align;
    frame_position_ += whole;
    return whole;
}

std::vector<uint8_t> Reader::read_chunk_data(const ChunkHeader& header) const {
    std::vector<uint8_t> body(header.size);
    if (source_->read_at(header.body(), body.data(), body.size()) != body.size())
        throw Error(describe(header) + " ends before its declared size");
    return body;
}

}  // namespace bw64

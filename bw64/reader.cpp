#include "bw64/reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bw64/ds64_chunk.h"
#include "bw64/error.h"
#include "bw64/little_endian.h"

namespace bw64 {
namespace {

constexpr uint32_t kSizeInDs64 = 0xFFFFFFFFu;

std::string describe(const ChunkHeader& h) {
    char where[32];
    std::snprintf(where, sizeof where, "0x%llX", static_cast<unsigned long long>(h.position));
    return "chunk \"" + printable_id_text(h.id) + "\" at " + where;
}

// The 64-bit size of a chunk whose 32-bit field was left at 0xFFFFFFFF in an RF64 file.
uint64_t size_from_ds64(const Ds64Chunk& ds64, const ChunkId& id, uint32_t size32) {
    if (size32 != kSizeInDs64) return size32;
    if (id_is(id, "data")) return ds64.data_size;
    for (const auto& entry : ds64.table)
        if (entry.id == id) return entry.size;
    return size32;
}

}  // namespace

Reader::Reader(const std::string& path) : Reader(open_file_source(path)) {}

Reader::Reader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) { parse(); }

void Reader::parse() {
    const uint64_t file_size = source_->size();
    uint8_t head[12];
    if (source_->read_at(0, head, sizeof head) != sizeof head) throw Bw64Error("file is too short for a RIFF header");
    const bool is_riff = std::memcmp(head, "RIFF", 4) == 0;
    const bool is_rf64 = std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0;
    if (!is_riff && !is_rf64) throw Bw64Error("not a RIFF, RF64 or BW64 file");
    if (std::memcmp(head + 8, "WAVE", 4) != 0) throw Bw64Error("not a WAVE file");

    // Chunks inside the declared form must fit the file. Some tools append chunks without
    // updating the form's size, so the walk goes on to the physical end of the file while what
    // follows still reads as a chunk, and stops quietly at the first bytes that do not.
    uint64_t declared_end = file_size;
    auto limit_to = [&](uint64_t form_size) {
        if (form_size >= 4 && form_size <= file_size - 8) declared_end = form_size + 8;
    };
    if (is_riff) limit_to(le32_at(head + 4));

    std::optional<Ds64Chunk> ds64;
    std::optional<std::vector<uint8_t>> fmt_body;
    std::optional<ChunkHeader> data;
    uint64_t pos = 12;
    while (pos < file_size && file_size - pos >= 8) {
        uint8_t raw[8];
        if (source_->read_at(pos, raw, sizeof raw) != sizeof raw) break;
        ChunkHeader h;
        std::memcpy(h.id.data(), raw, 4);
        h.position = pos;
        uint32_t size32 = le32_at(raw + 4);
        if (is_rf64 && pos == 12 && !id_is(h.id, "ds64")) throw Bw64Error("RF64 file does not start with a ds64 chunk");
        h.size = ds64 ? size_from_ds64(*ds64, h.id, size32) : size32;
        const uint64_t body = pos + 8;
        const bool fits = h.size <= file_size - body;
        if (pos >= declared_end && (!fits || !is_printable_id(h.id))) break;
        if (!fits) throw Bw64Error(describe(h) + " runs past the end of the file");
        chunks_.push_back(h);

        if (id_is(h.id, "ds64") && pos == 12) {
            ds64 = parse_ds64_chunk(read_chunk_data(h));
            limit_to(ds64->riff_size);
        } else if (id_is(h.id, "fmt ") && !fmt_body) {
            fmt_body = read_chunk_data(h);
        } else if (id_is(h.id, "data") && !data) {
            data = h;
        } else if (id_is(h.id, "chna") && !chna_) {
            chna_ = parse_chna_chunk(read_chunk_data(h));
        } else if (id_is(h.id, "axml") && !axml_) {
            axml_ = AxmlChunk{read_chunk_data(h)};
        }
        pos = body + h.size + (h.size & 1);
    }

    if (!fmt_body) throw Bw64Error("missing fmt chunk");
    if (!data) throw Bw64Error("missing data chunk");
    format_ = parse_format_chunk(*fmt_body);
    data_offset_ = data->position + 8;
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
    if (source_->read_at(header.position + 8, body.data(), body.size()) != body.size())
        throw Bw64Error(describe(header) + " ends before its declared size");
    return body;
}

}  // namespace bw64

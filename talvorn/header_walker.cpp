#include "header_walker.h"

#include <algorithm>
#include <cstring>

#include "chunk_walk/byte_order.h"
#include "chunk_walk/ds64_chunk.h"
#include "chunk_walk/form.h"
#include "chunk_walk/walker.h"

namespace talvorn {

namespace {

using chunk_walk::be32;

// Chunk walks stop after this many chunks, so a file made of millions of empty chunks cannot keep
// the probe busy.
constexpr int kMaxChunks = 100000;

class Source {
public:
    Source(const ByteReader& read, uint64_t size) : read_(read), size_(size) {}
    uint64_t size() const { return size_; }
    // Reads exactly n bytes at offset, or fails.
    bool read(uint64_t offset, void* buffer, size_t n) const {
        if (offset > size_ || n > size_ - offset) return false;
        return read_(offset, buffer, n) == n;
    }
    // The extent [offset, offset + length), cut at the file's end.
    std::optional<DataExtent> extent(uint64_t offset, uint64_t length) const {
        if (offset > size_) return std::nullopt;
        return DataExtent{offset, std::min(length, size_ - offset), length};
    }

private:
    const ByteReader& read_;
    uint64_t size_;
};

// The file's form from its first bytes (at least 16 of them, as many as the longest form header
// when the file has them); nothing for a file shorter than 16 bytes or of another form.
struct HeadBytes {
    unsigned char bytes[chunk_walk::kLongestFormHeader] = {};
    bool read = false;
    std::optional<chunk_walk::Form> form;
};

HeadBytes read_head(const Source& in) {
    HeadBytes head;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(in.size(), sizeof head.bytes));
    head.read = n >= 16 && in.read(0, head.bytes, n);
    if (head.read) head.form = chunk_walk::read_form(head.bytes, n);
    return head;
}

// What a walk does with one chunk: go on to the next, or stop with the sample data or without.
struct Step {
    bool done = false;
    std::optional<DataExtent> extent;
};
constexpr Step kGoOn{};
Step stop(std::optional<DataExtent> extent) { return {true, extent}; }

// Walks the form's chunks through `at` until it stops; a chunk that leaves nothing after it ends
// the walk without sample data.
template <class At>
std::optional<DataExtent> walk(const Source& in, const chunk_walk::Form& form, At&& at) {
    chunk_walk::Walker walker(form, in.size());
    for (int n = 0; n < kMaxChunks; ++n) {
        const auto chunk =
            walker.next([&in](uint64_t offset, uint8_t* raw, size_t size) { return in.read(offset, raw, size); });
        if (!chunk) return std::nullopt;
        if (const Step result = at(*chunk); result.done) return result.extent;
        if (chunk->end() >= in.size()) return std::nullopt;
    }
    return std::nullopt;
}

// RIFF, RIFX, RF64 and BW64: a 64-bit "ds64" chunk gives the data size when the 32-bit one reads
// 0xFFFFFFFF. A chunk running past the end of the file ends the walk; the data chunk is cut there.
std::optional<DataExtent> walk_riff(const Source& in, const chunk_walk::Form& form) {
    std::optional<uint64_t> ds64_data_size;
    return walk(in, form, [&](const chunk_walk::ChunkHeader& chunk) {
        uint64_t size = chunk.size;
        if (chunk.is("ds64") && form.ds64 && size >= 16) {
            unsigned char ds64[16];
            if (in.read(chunk.body(), ds64, sizeof ds64))
                ds64_data_size = chunk_walk::decode_ds64_chunk(ds64, sizeof ds64).data_size;
        }
        if (!chunk.is("data")) return kGoOn;
        if (size == 0xFFFFFFFF && ds64_data_size) size = *ds64_data_size;
        // A recorder that never finished its file leaves a RIFF size of 8 and a data size of 0;
        // its samples run to the end of the file, and libsndfile reads them so.
        if (size == 0 && form.size == 8) size = in.size() - std::min(in.size(), chunk.body());
        return stop(in.extent(chunk.body(), size));
    });
}

// AIFF and AIFC: the SSND body starts with its own data offset and block size before the samples.
std::optional<DataExtent> walk_aiff(const Source& in, const chunk_walk::Form& form) {
    return walk(in, form, [&](const chunk_walk::ChunkHeader& chunk) {
        if (!chunk.is("SSND")) return kGoOn;
        const uint64_t size = chunk.size;
        unsigned char ssnd[8];
        if (size < 8 || !in.read(chunk.body(), ssnd, sizeof ssnd)) return stop(std::nullopt);
        uint64_t skip = be32(ssnd);
        if (skip > size - 8) return stop(std::nullopt);
        return stop(in.extent(chunk.body() + 8 + skip, size - 8 - skip));
    });
}

// Sony Wave64: 16-byte GUIDs and 64-bit sizes that count the chunk header; chunks are aligned to
// 8 bytes. A size smaller than its header ends the walk.
std::optional<DataExtent> walk_w64(const Source& in, const chunk_walk::Form& form) {
    static const chunk_walk::Guid kData = chunk_walk::wave64_guid("data");
    return walk(in, form, [&](const chunk_walk::ChunkHeader& chunk) {
        if (!chunk.sized) return stop(std::nullopt);
        if (chunk.guid == kData) return stop(in.extent(chunk.body(), chunk.size));
        return kGoOn;
    });
}

// CAF: the data chunk starts with a 4-byte edit count; the walker gives an open-ended data chunk
// ("to the end of the file") the size the file leaves it.
std::optional<DataExtent> walk_caf(const Source& in, const chunk_walk::Form& form) {
    return walk(in, form, [&](const chunk_walk::ChunkHeader& chunk) {
        if (!chunk.is("data")) return kGoOn;
        if (chunk.size < 4) return stop(std::nullopt);
        return stop(in.extent(chunk.body() + 4, chunk.size - 4));
    });
}

// Sun AU / NeXT: big-endian data offset and size in the 24-byte header; a size of all ones means
// "to the end of the file".
std::optional<DataExtent> walk_au(const Source& in, const unsigned char* head) {
    uint64_t offset = be32(head + 4);
    uint64_t size = be32(head + 8);
    if (offset < 24 || offset > in.size()) return std::nullopt;
    if (size == 0xFFFFFFFF) size = in.size() - offset;
    return in.extent(offset, size);
}

}  // namespace

std::optional<DataExtent> find_sample_data(const ByteReader& read, uint64_t file_size) {
    Source in(read, file_size);
    const HeadBytes head = read_head(in);
    if (!head.read) return std::nullopt;
    if (const auto& form = head.form) {
        switch (form->shape) {
            case chunk_walk::HeaderShape::wave64:
                return walk_w64(in, *form);
            case chunk_walk::HeaderShape::caf:
                return walk_caf(in, *form);
            case chunk_walk::HeaderShape::riff:
                if (!form->is("FORM") && form->type_is("WAVE")) return walk_riff(in, *form);
                if (form->is("FORM") && (form->type_is("AIFF") || form->type_is("AIFC"))) return walk_aiff(in, *form);
                return std::nullopt;
        }
    }
    if (std::memcmp(head.bytes, ".snd", 4) == 0) return walk_au(in, head.bytes);
    return std::nullopt;
}

bool whole_size_agrees(const ByteReader& read, uint64_t file_size) {
    Source in(read, file_size);
    const HeadBytes head = read_head(in);
    if (!head.read) return false;
    const auto& form = head.form;
    if (!form || form->shape == chunk_walk::HeaderShape::caf) return true;
    if (form->shape == chunk_walk::HeaderShape::wave64) return form->size == file_size;
    if (!form->ds64) return form->size + 8 == file_size;
    // RF64 and BW64: the 32-bit size is a placeholder for the ds64 chunk's, which comes first.
    chunk_walk::Walker walker(*form, file_size);
    const auto first =
        walker.next([&in](uint64_t offset, uint8_t* raw, size_t size) { return in.read(offset, raw, size); });
    unsigned char riff_size[8];
    if (!first || !first->is("ds64") || !in.read(first->body(), riff_size, sizeof riff_size)) return false;
    return form->size == 0xFFFFFFFF &&
           chunk_walk::decode_ds64_chunk(riff_size, sizeof riff_size).riff_size.value_or(0) + 8 == file_size;
}

std::optional<DataExtent> find_sample_data(const unsigned char* bytes, size_t size) {
    ByteReader reader = [bytes, size](uint64_t offset, void* buffer, size_t n) -> size_t {
        if (offset >= size) return 0;
        size_t count = std::min<uint64_t>(n, size - offset);
        std::memcpy(buffer, bytes + offset, count);
        return count;
    };
    return find_sample_data(reader, size);
}

}  // namespace talvorn

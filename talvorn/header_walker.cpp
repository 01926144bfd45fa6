#include "header_walker.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "chunk_walk/byte_order.h"
#include "chunk_walk/form.h"
#include "chunk_walk/walker.h"

namespace dsp {

namespace {

using chunk_walk::be32;
using chunk_walk::be64;
using chunk_walk::le32;
using chunk_walk::le64;

// Chunk walks stop after this many chunks, so a file made of millions of empty chunks cannot keep
// the probe busy.
constexpr int max_chunks = 100000;

class source {
public:
    source(const byte_reader& read, uint64_t size) : read_(read), size_(size) {}
    uint64_t size() const { return size_; }
    // Reads exactly n bytes at offset, or fails.
    bool read(uint64_t offset, void* buffer, size_t n) const {
        if (offset > size_ || n > size_ - offset) return false;
        return read_(offset, buffer, n) == n;
    }
    // The extent [offset, offset + length), cut at the file's end.
    std::optional<data_extent> extent(uint64_t offset, uint64_t length) const {
        if (offset > size_) return std::nullopt;
        return data_extent{offset, std::min(length, size_ - offset), length};
    }

private:
    const byte_reader& read_;
    uint64_t size_;
};

bool is_id(const unsigned char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The next chunk of a walk, read through the source; nothing at the end of the file.
std::optional<chunk_walk::ChunkHeader> next_chunk(const source& in, chunk_walk::Walker& walk) {
    return walk.next([&in](uint64_t offset, uint8_t* raw, size_t n) { return in.read(offset, raw, n); });
}

// RIFF, RIFX, RF64 and BW64: bodies padded to even sizes. A 64-bit "ds64" chunk gives the data
// size when the 32-bit one reads 0xFFFFFFFF. A chunk running past the end of the file ends the
// walk; the data chunk is cut there.
std::optional<data_extent> walk_riff(const source& in, const chunk_walk::Form& form) {
    std::optional<uint64_t> ds64_data_size;
    chunk_walk::Walker walk(form.order, chunk_walk::kFormHeaderSize, in.size());
    for (int n = 0; n < max_chunks; ++n) {
        const auto chunk = next_chunk(in, walk);
        if (!chunk) return std::nullopt;
        uint64_t size = chunk->size;
        if (chunk->is("ds64") && form.ds64 && size >= 16) {
            unsigned char ds64[16];
            if (in.read(chunk->body(), ds64, sizeof ds64)) ds64_data_size = le64(ds64 + 8);
        }
        if (chunk->is("data")) {
            if (size == 0xFFFFFFFF && ds64_data_size) size = *ds64_data_size;
            // A recorder that never finished its file leaves a RIFF size of 8 and a data size of 0;
            // its samples run to the end of the file, and libsndfile reads them so.
            if (size == 0 && form.size == 8) size = in.size() - std::min(in.size(), chunk->body());
            return in.extent(chunk->body(), size);
        }
        if (chunk->end() >= in.size()) return std::nullopt;
    }
    return std::nullopt;
}

// AIFF and AIFC: the SSND body starts with its own data offset and block size before the samples.
std::optional<data_extent> walk_aiff(const source& in) {
    chunk_walk::Walker walk(chunk_walk::Endian::big, chunk_walk::kFormHeaderSize, in.size());
    for (int n = 0; n < max_chunks; ++n) {
        const auto chunk = next_chunk(in, walk);
        if (!chunk) return std::nullopt;
        if (chunk->is("SSND")) {
            const uint64_t size = chunk->size;
            unsigned char ssnd[8];
            if (size < 8 || !in.read(chunk->body(), ssnd, sizeof ssnd)) return std::nullopt;
            uint64_t skip = be32(ssnd);
            if (skip > size - 8) return std::nullopt;
            return in.extent(chunk->body() + 8 + skip, size - 8 - skip);
        }
        if (chunk->end() >= in.size()) return std::nullopt;
    }
    return std::nullopt;
}

constexpr std::array<unsigned char, 16> w64_riff = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                                    0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
constexpr std::array<unsigned char, 16> w64_wave = {'w',  'a',  'v',  'e',  0xF3, 0xAC, 0xD3, 0x11,
                                                    0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
constexpr std::array<unsigned char, 16> w64_data = {'d',  'a',  't',  'a',  0xF3, 0xAC, 0xD3, 0x11,
                                                    0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

// Sony Wave64: 16-byte GUIDs and 64-bit sizes that count the 24-byte chunk header; chunks are
// aligned to 8 bytes.
std::optional<data_extent> walk_w64(const source& in) {
    uint64_t position = 40;
    for (int n = 0; n < max_chunks; ++n) {
        unsigned char header[24];
        if (!in.read(position, header, sizeof header)) return std::nullopt;
        uint64_t size = le64(header + 16);
        if (size < 24) return std::nullopt;
        if (std::memcmp(header, w64_data.data(), 16) == 0) return in.extent(position + 24, size - 24);
        uint64_t aligned = size + ((8 - (size & 7)) & 7);
        if (aligned < size || aligned > in.size() - position) return std::nullopt;
        position += aligned;
    }
    return std::nullopt;
}

// CAF: 12-byte chunk headers with big-endian 64-bit sizes; the data chunk starts with a 4-byte
// edit count, and a size of -1 means "to the end of the file".
std::optional<data_extent> walk_caf(const source& in) {
    uint64_t position = 8;
    for (int n = 0; n < max_chunks; ++n) {
        unsigned char header[12];
        if (!in.read(position, header, sizeof header)) return std::nullopt;
        uint64_t size = be64(header + 4);
        uint64_t body = position + 12;
        if (is_id(header, "data")) {
            if (size == UINT64_MAX) {
                if (body + 4 > in.size()) return std::nullopt;
                return in.extent(body + 4, in.size() - body - 4);
            }
            if (size < 4) return std::nullopt;
            return in.extent(body + 4, size - 4);
        }
        if (size > in.size() - std::min(in.size(), body)) return std::nullopt;
        position = body + size;
        if (position >= in.size()) return std::nullopt;
    }
    return std::nullopt;
}

// Sun AU / NeXT: big-endian data offset and size in the 24-byte header; a size of all ones means
// "to the end of the file".
std::optional<data_extent> walk_au(const source& in, const unsigned char* head) {
    uint64_t offset = be32(head + 4);
    uint64_t size = be32(head + 8);
    if (offset < 24 || offset > in.size()) return std::nullopt;
    if (size == 0xFFFFFFFF) size = in.size() - offset;
    return in.extent(offset, size);
}

}  // namespace

std::optional<data_extent> find_sample_data(const byte_reader& read, uint64_t file_size) {
    source in(read, file_size);
    unsigned char head[16];
    if (!in.read(0, head, sizeof head)) return std::nullopt;
    if (const auto form = chunk_walk::read_form(head)) {
        if (!form->is("FORM") && form->type_is("WAVE")) return walk_riff(in, *form);
        if (form->is("FORM") && (form->type_is("AIFF") || form->type_is("AIFC"))) return walk_aiff(in);
    }
    if (std::memcmp(head, w64_riff.data(), 16) == 0) {
        unsigned char wave[16];
        if (in.read(24, wave, sizeof wave) && std::memcmp(wave, w64_wave.data(), 16) == 0) return walk_w64(in);
        return std::nullopt;
    }
    if (is_id(head, "caff")) return walk_caf(in);
    if (is_id(head, ".snd")) return walk_au(in, head);
    return std::nullopt;
}

bool whole_size_agrees(const byte_reader& read, uint64_t file_size) {
    source in(read, file_size);
    unsigned char head[16];
    if (!in.read(0, head, sizeof head)) return false;
    if (is_id(head, "RIFF")) return uint64_t{le32(head + 4)} + 8 == file_size;
    if (is_id(head, "RIFX") || is_id(head, "FORM")) return be32(head + 4) + 8 == file_size;
    if (is_id(head, "RF64") || is_id(head, "BW64")) {
        unsigned char ds64[20];
        if (!in.read(12, ds64, sizeof ds64) || !is_id(ds64, "ds64")) return false;
        return le32(head + 4) == 0xFFFFFFFF && le64(ds64 + 8) + 8 == file_size;
    }
    if (std::memcmp(head, w64_riff.data(), 16) == 0) {
        unsigned char size[8];
        return in.read(16, size, sizeof size) && le64(size) == file_size;
    }
    return true;
}

std::optional<data_extent> find_sample_data(const unsigned char* bytes, size_t size) {
    byte_reader reader = [bytes, size](uint64_t offset, void* buffer, size_t n) -> size_t {
        if (offset >= size) return 0;
        size_t count = std::min<uint64_t>(n, size - offset);
        std::memcpy(buffer, bytes + offset, count);
        return count;
    };
    return find_sample_data(reader, size);
}

}  // namespace dsp

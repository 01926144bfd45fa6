#include "header_walker.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dsp {

namespace {

// Chunk walks stop after this many chunks, so a file made of millions of empty chunks cannot keep
// the probe busy.
constexpr int max_chunks = 100000;

uint64_t get_le(const unsigned char* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

uint64_t get_be(const unsigned char* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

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

// RIFF, RIFX, RF64 and BW64: 8-byte chunk headers after the 12-byte file header, bodies padded to
// even sizes. A 64-bit "ds64" chunk gives the data size when the 32-bit one reads 0xFFFFFFFF.
std::optional<data_extent> walk_riff(const source& in, bool big_endian, bool has_ds64) {
    auto field32 = [big_endian](const unsigned char* p) { return big_endian ? get_be(p, 4) : get_le(p, 4); };
    std::optional<uint64_t> ds64_data_size;
    unsigned char riff_header[8];
    if (!in.read(0, riff_header, sizeof riff_header)) return std::nullopt;
    uint64_t riff_size = field32(riff_header + 4);
    uint64_t position = 12;
    for (int n = 0; n < max_chunks; ++n) {
        unsigned char header[8];
        if (!in.read(position, header, sizeof header)) return std::nullopt;
        uint64_t size = field32(header + 4);
        uint64_t body = position + 8;
        if (is_id(header, "ds64") && has_ds64 && size >= 16) {
            unsigned char ds64[16];
            if (in.read(body, ds64, sizeof ds64)) ds64_data_size = get_le(ds64 + 8, 8);
        }
        if (is_id(header, "data")) {
            if (size == 0xFFFFFFFF && ds64_data_size) size = *ds64_data_size;
            // A recorder that never finished its file leaves a RIFF size of 8 and a data size of 0;
            // its samples run to the end of the file, and libsndfile reads them so.
            if (size == 0 && riff_size == 8) size = in.size() - std::min(in.size(), body);
            return in.extent(body, size);
        }
        uint64_t next = body + size + (size & 1);
        if (next <= position || next >= in.size()) return std::nullopt;
        position = next;
    }
    return std::nullopt;
}

// AIFF and AIFC: big-endian 8-byte chunk headers; the SSND body starts with its own data offset
// and block size before the samples.
std::optional<data_extent> walk_aiff(const source& in) {
    uint64_t position = 12;
    for (int n = 0; n < max_chunks; ++n) {
        unsigned char header[8];
        if (!in.read(position, header, sizeof header)) return std::nullopt;
        uint64_t size = get_be(header + 4, 4);
        uint64_t body = position + 8;
        if (is_id(header, "SSND")) {
            unsigned char ssnd[8];
            if (size < 8 || !in.read(body, ssnd, sizeof ssnd)) return std::nullopt;
            uint64_t skip = get_be(ssnd, 4);
            if (skip > size - 8) return std::nullopt;
            return in.extent(body + 8 + skip, size - 8 - skip);
        }
        uint64_t next = body + size + (size & 1);
        if (next <= position || next >= in.size()) return std::nullopt;
        position = next;
    }
    return std::nullopt;
}

constexpr std::array<unsigned char, 16> w64_riff = {'r', 'i', 'f', 'f', 0x2E, 0x91, 0xCF, 0x11,
                                                    0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
constexpr std::array<unsigned char, 16> w64_wave = {'w', 'a', 'v', 'e', 0xF3, 0xAC, 0xD3, 0x11,
                                                    0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
constexpr std::array<unsigned char, 16> w64_data = {'d', 'a', 't', 'a', 0xF3, 0xAC, 0xD3, 0x11,
                                                    0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

// Sony Wave64: 16-byte GUIDs and 64-bit sizes that count the 24-byte chunk header; chunks are
// aligned to 8 bytes.
std::optional<data_extent> walk_w64(const source& in) {
    uint64_t position = 40;
    for (int n = 0; n < max_chunks; ++n) {
        unsigned char header[24];
        if (!in.read(position, header, sizeof header)) return std::nullopt;
        uint64_t size = get_le(header + 16, 8);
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
        uint64_t size = get_be(header + 4, 8);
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
    uint64_t offset = get_be(head + 4, 4);
    uint64_t size = get_be(head + 8, 4);
    if (offset < 24 || offset > in.size()) return std::nullopt;
    if (size == 0xFFFFFFFF) size = in.size() - offset;
    return in.extent(offset, size);
}

}  // namespace

std::optional<data_extent> find_sample_data(const byte_reader& read, uint64_t file_size) {
    source in(read, file_size);
    unsigned char head[16];
    if (!in.read(0, head, sizeof head)) return std::nullopt;
    if (is_id(head + 8, "WAVE")) {
        if (is_id(head, "RIFF")) return walk_riff(in, false, false);
        if (is_id(head, "RIFX")) return walk_riff(in, true, false);
        if (is_id(head, "RF64") || is_id(head, "BW64")) return walk_riff(in, false, true);
    }
    if (is_id(head, "FORM") && (is_id(head + 8, "AIFF") || is_id(head + 8, "AIFC"))) return walk_aiff(in);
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
    if (is_id(head, "RIFF")) return get_le(head + 4, 4) + 8 == file_size;
    if (is_id(head, "RIFX") || is_id(head, "FORM")) return get_be(head + 4, 4) + 8 == file_size;
    if (is_id(head, "RF64") || is_id(head, "BW64")) {
        unsigned char ds64[20];
        if (!in.read(12, ds64, sizeof ds64) || !is_id(ds64, "ds64")) return false;
        return get_le(head + 4, 4) == 0xFFFFFFFF && get_le(ds64 + 8, 8) + 8 == file_size;
    }
    if (std::memcmp(head, w64_riff.data(), 16) == 0) {
        unsigned char size[8];
        return in.read(16, size, sizeof size) && get_le(size, 8) == file_size;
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

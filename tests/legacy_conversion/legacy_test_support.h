// Helpers shared by the legacy library's tests: a scratch folder, a strict RIFF reader for checking
// outputs, and sample patterns in which every sample encodes its frame and channel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "chunk_builder.h"
#include "temp_dir.h"

namespace legacy_test {

using fixture::Bytes;

struct ParsedChunk {
    std::string id;
    uint32_t size = 0;
    Bytes body;
};

inline uint32_t read_le32(const uint8_t* p) { return static_cast<uint32_t>(fixture::get_le(p, 4)); }
inline uint16_t read_le16(const uint8_t* p) { return static_cast<uint16_t>(fixture::get_le(p, 2)); }

// Reads a RIFF/WAVE file whose every size must be exact: the RIFF size is the length - 8, every
// odd body is followed by a zero pad byte, and the last chunk ends at the end of the file.
inline std::vector<ParsedChunk> parse_strict_riff(const Bytes& file) {
    std::vector<ParsedChunk> chunks;
    EXPECT_GE(file.size(), 12u);
    if (file.size() < 12) return chunks;
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(read_le32(&file[4]), file.size() - 8);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "WAVE");
    size_t pos = 12;
    while (pos < file.size()) {
        EXPECT_LE(pos + 8, file.size()) << "partial chunk header at " << pos;
        if (pos + 8 > file.size()) break;
        ParsedChunk c;
        c.id = fixture::id_at(file, pos);
        c.size = read_le32(&file[pos + 4]);
        const size_t body = pos + 8;
        EXPECT_LE(body + c.size + (c.size & 1), file.size()) << "chunk " << c.id << " runs past the end";
        if (body + c.size + (c.size & 1) > file.size()) break;
        c.body = fixture::slice(file, body, c.size);
        if (c.size & 1) {
            EXPECT_EQ(file[body + c.size], 0) << "pad byte of " << c.id;
        }
        pos = body + c.size + (c.size & 1);
        chunks.push_back(std::move(c));
    }
    return chunks;
}

inline std::vector<std::string> ids(const std::vector<ParsedChunk>& chunks) {
    std::vector<std::string> ids;
    for (const auto& c : chunks) ids.push_back(c.id);
    return ids;
}

inline const ParsedChunk* find(const std::vector<ParsedChunk>& chunks, const std::string& id) {
    for (const auto& c : chunks)
        if (c.id == id) return &c;
    return nullptr;
}

// Byte k of the sample of frame f, channel c: frames below 2^24 are told apart by widths of 3 and
// up, and channels and byte positions always differ.
inline uint8_t sample_byte(uint64_t frame, unsigned channel, unsigned k) {
    return static_cast<uint8_t>((frame >> (8 * (k % 3))) ^ (uint64_t{channel} * 0x5A) ^ (uint64_t{k} * 0x33) ^
                                (k >= 3 ? 0xC3u : 0u));
}

inline Bytes interleaved(uint64_t frames, unsigned channels, unsigned width) {
    Bytes b;
    b.reserve(frames * channels * width);
    for (uint64_t f = 0; f < frames; ++f)
        for (unsigned c = 0; c < channels; ++c)
            for (unsigned k = 0; k < width; ++k) b.push_back(sample_byte(f, c, k));
    return b;
}

inline Bytes channel_pattern(uint64_t frames, unsigned channel, unsigned width) {
    Bytes b;
    b.reserve(frames * width);
    for (uint64_t f = 0; f < frames; ++f)
        for (unsigned k = 0; k < width; ++k) b.push_back(sample_byte(f, channel, k));
    return b;
}

inline std::string originator_reference(const Bytes& bext_body) {
    return std::string(bext_body.begin() + 288, bext_body.begin() + 320);
}

}  // namespace legacy_test

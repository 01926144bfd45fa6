// A chunk of a RIFF or IFF file: its four-character id, its size and where it stands.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace chunk_walk {

using ChunkId = std::array<char, 4>;

// Four id bytes and a 32-bit size, in RIFF, RF64 and AIFF alike.
inline constexpr uint64_t kChunkHeaderSize = 8;

inline ChunkId make_id(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }
inline ChunkId id_from(const uint8_t* bytes) {
    ChunkId id;
    std::memcpy(id.data(), bytes, 4);
    return id;
}
inline bool id_is(const ChunkId& id, const char* four) { return std::memcmp(id.data(), four, 4) == 0; }
inline std::string id_text(const ChunkId& id) { return std::string(id.data(), id.size()); }

// A chunk id is four printable ASCII characters (32 to 126); anything else is not the start of a chunk.
bool is_printable_id(const ChunkId& id);

// The id for messages: a byte outside printable ASCII (a NUL would end the text), and the
// backslash itself, as \xNN.
std::string printable_id_text(const ChunkId& id);

struct ChunkHeader {
    ChunkId id{};
    uint64_t size = 0;      // body length without the pad byte
    uint64_t position = 0;  // offset of the id in the file
    uint64_t present = 0;   // body bytes the file holds, at most size

    uint64_t body() const { return position + kChunkHeaderSize; }
    bool is(const char* four) const { return id_is(id, four); }
    bool complete() const { return present == size; }
    bool odd() const { return (size & 1u) != 0; }
    bool printable_id() const { return is_printable_id(id); }
    // Where the next chunk starts: after the body and its pad byte. A size too large for that
    // to be a position gives UINT64_MAX, past the end of any file.
    uint64_t end() const;
};

}  // namespace chunk_walk

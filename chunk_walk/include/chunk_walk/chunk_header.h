// A chunk of a RIFF, IFF, Wave64 or CAF file: its id, its size and where it stands.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "chunk_walk/byte_order.h"

namespace chunk_walk {

using ChunkId = std::array<char, 4>;
using Guid = std::array<uint8_t, 16>;

// Four id bytes and a 32-bit size, in RIFF, RF64 and AIFF alike.
inline constexpr uint64_t kChunkHeaderSize = 8;
// The longest chunk header of any shape (Wave64's).
inline constexpr uint64_t kLongestChunkHeader = 24;

// How a form lays out its chunk headers.
enum class HeaderShape {
    riff,    // 4-byte id, 32-bit size in the form's byte order; odd bodies take a pad byte (RIFF, RF64, AIFF)
    wave64,  // 16-byte GUID, 64-bit little-endian size counting the 24-byte header; chunks 8-byte aligned
    caf,     // 4-byte type, 64-bit big-endian size, no padding; a "data" size of -1 runs to the end of the file
};

constexpr uint64_t header_size(HeaderShape shape) {
    return shape == HeaderShape::wave64 ? 24 : shape == HeaderShape::caf ? 12 : kChunkHeaderSize;
}

inline ChunkId make_id(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }
inline ChunkId id_from(const uint8_t* bytes) {
    ChunkId id;
    std::memcpy(id.data(), bytes, 4);
    return id;
}
inline bool id_is(const ChunkId& id, const char* four) { return std::memcmp(id.data(), four, 4) == 0; }
inline std::string id_text(const ChunkId& id) { return std::string(id.data(), id.size()); }

// The Wave64 GUID of a standard chunk ("fmt ", "data", "wave"...): its four characters, then the
// tail they all share. The outer "riff" GUID has a tail of its own (form.h).
Guid wave64_guid(const char (&four)[5]);

// A chunk id is four printable ASCII characters (32 to 126); anything else is not the start of a chunk.
bool is_printable_id(const ChunkId& id);

// The id for messages: a byte outside printable ASCII (a NUL would end the text), and the
// backslash itself, as \xNN.
std::string printable_id_text(const ChunkId& id);

// Writes the kChunkHeaderSize bytes of a RIFF-shaped chunk header (RIFF, RF64, AIFF) at `at`: the
// id, then the 32-bit size in `order`. Walker::decode() reads it back.
void store_chunk_header(uint8_t* at, const ChunkId& id, uint32_t size, Endian order = Endian::little);

struct ChunkHeader {
    ChunkId id{};           // in Wave64, the first four bytes of the GUID
    Guid guid{};            // Wave64 only; zero in the other shapes
    uint64_t size = 0;      // body length without padding
    uint64_t position = 0;  // offset of the header in the file
    uint64_t present = 0;   // body bytes the file holds, at most size
    uint8_t header_bytes = kChunkHeaderSize;
    uint8_t alignment = 2;  // the body and its padding take a multiple of this
    // False for a Wave64 size smaller than the header it counts: no body, and the walk cannot go on.
    bool sized = true;

    uint64_t body() const { return position + header_bytes; }
    bool is(const char* four) const { return id_is(id, four); }
    bool complete() const { return present == size; }
    bool odd() const { return (size & 1u) != 0; }
    uint64_t padding() const {
        const uint64_t a = alignment;
        return (a - size % a) % a;
    }
    bool printable_id() const { return is_printable_id(id); }
    // Where the next chunk starts: after the body and its padding. A size too large for that to be
    // a position, or no size at all, gives UINT64_MAX, past the end of any file.
    uint64_t end() const;
};

}  // namespace chunk_walk

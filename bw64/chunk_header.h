// Where a chunk stands in a file: its id, the length of its body and the offset of its id.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace bw64 {

using ChunkId = std::array<char, 4>;

inline ChunkId make_id(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }
inline bool id_is(const ChunkId& id, const char (&text)[5]) { return std::memcmp(id.data(), text, 4) == 0; }
inline std::string id_text(const ChunkId& id) { return std::string(id.data(), id.size()); }

struct ChunkHeader {
    ChunkId id{};
    uint64_t size = 0;      // body length without the pad byte
    uint64_t position = 0;  // byte offset of the id in the file
};

}  // namespace bw64

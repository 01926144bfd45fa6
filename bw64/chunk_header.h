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

// A chunk id is four printable ASCII characters; anything else is not the start of a chunk.
inline bool is_printable_id(const ChunkId& id) {
    for (char c : id)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// The id for messages: a byte outside printable ASCII (a NUL would end the text) as \xNN.
inline std::string printable_id_text(const ChunkId& id) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7E && byte != '\\') {
            text += c;
        } else {
            text += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return text;
}

struct ChunkHeader {
    ChunkId id{};
    uint64_t size = 0;      // body length without the pad byte
    uint64_t position = 0;  // byte offset of the id in the file
};

}  // namespace bw64

/*
 * Builds Wave64 chunk GUIDs, writes RIFF-shaped chunk headers, tests and prints chunk ids, and
 * computes where a chunk ends without overflowing.
 */
#include "chunk_walk/chunk_header.h"

#include "chunk_walk/safe_size.h"

namespace chunk_walk {

Guid wave64_guid(const char (&four)[5]) {
    Guid guid = {0, 0, 0, 0, 0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    // The four characters overwrite the GUID's first four bytes; the other twelve are the shared
    // tail.
    std::memcpy(guid.data(), four, 4);
    return guid;
}

void store_chunk_header(uint8_t* at, const ChunkId& id, uint32_t size, Endian order) {
    std::memcpy(at, id.data(), id.size());
    if (order == Endian::big)
        store_be(at + 4, size, 4);
    else
        store_le(at + 4, size, 4);
}

bool is_printable_id(const ChunkId& id) {
    for (char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) return false;
    }
    return true;
}

std::string printable_id_text(const ChunkId& id) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7E && byte != '\\') {
            text += c;
        } else {
            // Example: the id bytes 'd', 'a', 0x01, '\\' print as da\x01\x5C.
            text += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return text;
}

uint64_t ChunkHeader::end() const {
    if (!sized) return UINT64_MAX;
    // Example: position 12, 8-byte header, size 5, alignment 2 give body 20, padding 1, end 26.
    return safe_add(body(), size, padding()).value_or(UINT64_MAX);
}

}  // namespace chunk_walk

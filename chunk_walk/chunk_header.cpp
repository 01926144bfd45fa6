#include "chunk_walk/chunk_header.h"

#include "chunk_walk/safe_size.h"

namespace chunk_walk {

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
            text += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return text;
}

uint64_t ChunkHeader::end() const { return safe_add(body(), size, size & 1u).value_or(UINT64_MAX); }

}  // namespace chunk_walk

// Little-endian field access on byte buffers; RIFF stores every number this way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bw64 {

inline uint16_t le16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t le32_at(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t le64_at(const uint8_t* p) {
    return static_cast<uint64_t>(le32_at(p)) | (static_cast<uint64_t>(le32_at(p + 4)) << 32);
}

inline void put_le(uint8_t* p, uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace bw64

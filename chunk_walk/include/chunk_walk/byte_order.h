// Little- and big-endian loads and stores of unsigned fields in byte buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace chunk_walk {

enum class Endian { little, big };

// The value of the first `bytes` bytes (at most 8) at p.
constexpr uint64_t load_le(const uint8_t* p, std::size_t bytes) {
    uint64_t v = 0;
    for (std::size_t i = bytes; i-- > 0;) v = (v << 8) | p[i];
    return v;
}

constexpr uint64_t load_be(const uint8_t* p, std::size_t bytes) {
    uint64_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

constexpr uint64_t load(const uint8_t* p, std::size_t bytes, Endian order) {
    return order == Endian::big ? load_be(p, bytes) : load_le(p, bytes);
}

constexpr uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(load_le(p, 2)); }
constexpr uint32_t le32(const uint8_t* p) { return static_cast<uint32_t>(load_le(p, 4)); }
constexpr uint64_t le64(const uint8_t* p) { return load_le(p, 8); }
constexpr uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(load_be(p, 2)); }
constexpr uint32_t be32(const uint8_t* p) { return static_cast<uint32_t>(load_be(p, 4)); }
constexpr uint64_t be64(const uint8_t* p) { return load_be(p, 8); }

// Stores the low `bytes` bytes (at most 8) of value at p; higher bits are dropped.
constexpr void store_le(uint8_t* p, uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr void store_be(uint8_t* p, uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

}  // namespace chunk_walk

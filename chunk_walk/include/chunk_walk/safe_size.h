// Size arithmetic on untrusted header fields that never wraps.
#pragma once

#include <cstdint>
#include <optional>

namespace chunk_walk {

// a + b, or nothing when the sum does not fit in 64 bits.
constexpr std::optional<uint64_t> safe_add(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
    return sum;
}

constexpr std::optional<uint64_t> safe_add(uint64_t a, uint64_t b, uint64_t c) {
    const auto ab = safe_add(a, b);
    return ab ? safe_add(*ab, c) : std::nullopt;
}

// True when [offset, offset + length) lies inside the first `total` bytes.
constexpr bool fits(uint64_t offset, uint64_t length, uint64_t total) {
    return offset <= total && length <= total - offset;
}

// How many of the `length` bytes at offset lie inside the first `total` bytes.
constexpr uint64_t present(uint64_t offset, uint64_t length, uint64_t total) {
    if (offset >= total) return 0;
    return length < total - offset ? length : total - offset;
}

}  // namespace chunk_walk

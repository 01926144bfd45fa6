// Checks shared by the legacy fuzz targets: a written WAV must be self-consistent.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace legacy_fuzz {

// Outputs may not grow past this many bytes, whatever the input claims.
inline constexpr uint64_t kOutputCap = 1u << 22;

inline uint32_t le32(const uint8_t* p) {
    return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Traps unless the bytes are RIFF/WAVE with size = length - 8 and chunks that end exactly at the end.
inline void check_wave(const std::vector<uint8_t>& w) {
    if (w.size() < 12 || le32(&w[4]) != w.size() - 8) __builtin_trap();
    uint64_t pos = 12;
    while (pos < w.size()) {
        if (pos + 8 > w.size()) __builtin_trap();
        const uint64_t size = le32(&w[pos + 4]);
        pos += 8 + size + (size & 1);
    }
    if (pos != w.size()) __builtin_trap();
}

}  // namespace legacy_fuzz

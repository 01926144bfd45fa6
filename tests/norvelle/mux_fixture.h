// Shared helpers of the muxer tests: a temporary folder, log capture, injected memory status,
// sample patterns and hand-built input files.
#pragma once

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "chunk_builder.h"
#include "temp_dir.h"
#include "log.h"
#include "memory_status.h"

namespace mux_test {

using fixture::Bytes;

using fixture::TempDir;

// Collects every log line (with its CR LF) while alive.
class LogCapture {
public:
    LogCapture() {
        norvelle::set_log_sink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { norvelle::set_log_sink({}); }
    bool contains(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::string all() const {
        std::string text;
        for (const auto& l : lines) text += l;
        return text;
    }
    std::vector<std::string> lines;
};

// This process's environment with VANTREL_MUX_LOG set to `setting` (left out when null), for a
// child that loads the library.
inline std::vector<std::string> environment_with_mux_log(const char* setting) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).rfind("VANTREL_MUX_LOG=", 0) != 0) environment.emplace_back(*entry);
    if (setting) environment.push_back(std::string("VANTREL_MUX_LOG=") + setting);
    return environment;
}

// Makes the memory report return `free_bytes` (and fixed other values) while alive.
class MemoryOverride {
public:
    explicit MemoryOverride(uint64_t free_bytes) {
        norvelle::set_memory_status_query([free_bytes] {
            norvelle::MemoryStatus s;
            s.memory_load = 50;
            s.total_physical = 2 * free_bytes;
            s.available_physical = free_bytes;
            return s;
        });
    }
    ~MemoryOverride() { norvelle::set_memory_status_query({}); }
};

// Memory that gives blocks of `frames` frames for a master of `channels` channels.
inline uint64_t memory_for_block(uint64_t frames, uint64_t channels) { return frames * 48 * channels; }

// A distinct ramp per channel and per file, wrapping through the whole range of the width,
// so the extremes and negative values occur. Returned as the signed sample value.
inline int64_t ramp(uint64_t frame, uint64_t channel, int bits, unsigned seed) {
    const uint64_t range = 1ull << bits;
    const uint64_t step = (channel + 1) * 2654435761ull + seed * 40503ull;
    const uint64_t v = (frame * step + channel * 977ull + seed * 12345ull) % range;
    return static_cast<int64_t>(v) - static_cast<int64_t>(range / 2);
}

inline Bytes pcm(uint64_t frames, uint64_t channels, int bits, unsigned seed) {
    Bytes out;
    for (uint64_t f = 0; f < frames; ++f)
        for (uint64_t c = 0; c < channels; ++c)
            fixture::put_le(out, static_cast<uint64_t>(ramp(f, c, bits, seed)), bits / 8);
    return out;
}

// Sample value as libsndfile's int reads report it: left-justified in 32 bits.
inline int left_justified(int64_t value, int bits) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value) << (32 - bits)));
}

// A chna of n tracks, one 40-byte record each.
inline Bytes chna_with(uint16_t n) {
    Bytes b = fixture::cat(fixture::le16(n), fixture::le16(n));
    for (uint16_t t = 1; t <= n; ++t) {
        char record[41];
        std::snprintf(record, sizeof record, "xxATU_%08XAT_%08X_01AP_%08X", t, 0x00031000u + t, 0x00031000u + t);
        Bytes r(record, record + 40);
        r[0] = static_cast<uint8_t>(t);
        r[1] = static_cast<uint8_t>(t >> 8);
        r[39] = 0;
        fixture::append(b, r);
    }
    return b;
}

// The body of the first chunk `id` as libsndfile finds it, empty when it finds none.
inline Bytes chunk_via_libsndfile(const std::string& path, const char* id) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    SF_CHUNK_INFO wanted{};
    std::snprintf(wanted.id, sizeof wanted.id, "%s", id);
    wanted.id_size = 4;
    Bytes body;
    if (SF_CHUNK_ITERATOR* it = sf_get_chunk_iterator(f, &wanted)) {
        SF_CHUNK_INFO found = wanted;
        if (sf_get_chunk_size(it, &found) == SF_ERR_NO_ERROR) {
            body.resize(found.datalen);
            found.data = body.data();
            if (sf_get_chunk_data(it, &found) != SF_ERR_NO_ERROR) body.clear();
        }
    }
    sf_close(f);
    return body;
}

inline std::vector<int> read_ints(const std::string& path, SF_INFO& info) {
    info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        ADD_FAILURE() << "libsndfile cannot open " << path << ": " << sf_strerror(nullptr);
        return {};
    }
    std::vector<int> samples(static_cast<std::size_t>(info.frames * info.channels));
    EXPECT_EQ(sf_readf_int(f, samples.data(), info.frames), info.frames);
    sf_close(f);
    return samples;
}

}  // namespace mux_test

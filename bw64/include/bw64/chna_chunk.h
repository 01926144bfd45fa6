// The "chna" chunk of BW64: which ADM track UID, track format and pack format each track carries.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace bw64 {

struct AudioId {
    uint16_t track_index = 0;
    std::array<char, 12> uid{};
    std::array<char, 14> track_ref{};
    std::array<char, 11> pack_ref{};
    uint8_t pad = 0;
};

struct ChnaChunk {
    uint16_t num_tracks = 0;
    uint16_t num_uids = 0;
    // Every 40-byte slot of the chunk, including unused ones beyond num_uids, so it is written
    // back byte for byte.
    std::vector<AudioId> audio_ids;
};

// Throws Error when the body is not 4 + 40 x n bytes or declares more ids than it holds.
ChnaChunk parse_chna_chunk(const std::vector<uint8_t>& body);

std::vector<uint8_t> serialize_chna_chunk(const ChnaChunk& chna);

}  // namespace bw64

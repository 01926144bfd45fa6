/*
 * Converts a chna body to and from ChnaChunk. The layout is a 4-byte header of two little-endian
 * 16-bit counts followed by 40-byte records. Parsing keeps every record slot and serializing
 * writes them back in order with the counts as stored, so a parsed body serializes to the same
 * bytes.
 */
#include "bw64/chna_chunk.h"

#include <cstring>

#include "bw64/error.h"
#include "chunk_walk/byte_order.h"

namespace bw64 {
namespace {
constexpr std::size_t kHeader = 4;
constexpr std::size_t kRecord = 40;
}  // namespace

ChnaChunk parse_chna_chunk(const std::vector<uint8_t>& body) {
    // An 84-byte body holds 2 records, while 85 bytes is rejected. num_uids may be below the slot
    // count, and num_tracks is not checked against anything.
    if (body.size() < kHeader || (body.size() - kHeader) % kRecord != 0)
        throw Error("chna chunk size is not 4 + 40 x n bytes");
    ChnaChunk chna;
    chna.num_tracks = chunk_walk::le16(body.data());
    chna.num_uids = chunk_walk::le16(body.data() + 2);
    std::size_t slots = (body.size() - kHeader) / kRecord;
    if (chna.num_uids > slots) throw Error("chna chunk declares more audio ids than it holds");
    chna.audio_ids.resize(slots);
    for (std::size_t i = 0; i < slots; ++i) {
        // Record layout: track index at offset 0, UID at 2, track ref at 14, pack ref at 28, pad
        // at 39.
        const uint8_t* r = body.data() + kHeader + i * kRecord;
        AudioId& id = chna.audio_ids[i];
        id.track_index = chunk_walk::le16(r);
        std::memcpy(id.uid.data(), r + 2, 12);
        std::memcpy(id.track_ref.data(), r + 14, 14);
        std::memcpy(id.pack_ref.data(), r + 28, 11);
        id.pad = r[39];
    }
    return chna;
}

std::vector<uint8_t> serialize_chna_chunk(const ChnaChunk& chna) {
    // The size follows audio_ids.size(), not num_uids, and both counts are written as held rather
    // than recomputed.
    std::vector<uint8_t> body(kHeader + chna.audio_ids.size() * kRecord);
    chunk_walk::store_le(body.data(), chna.num_tracks, 2);
    chunk_walk::store_le(body.data() + 2, chna.num_uids, 2);
    for (std::size_t i = 0; i < chna.audio_ids.size(); ++i) {
        uint8_t* r = body.data() + kHeader + i * kRecord;
        const AudioId& id = chna.audio_ids[i];
        chunk_walk::store_le(r, id.track_index, 2);
        std::memcpy(r + 2, id.uid.data(), 12);
        std::memcpy(r + 14, id.track_ref.data(), 14);
        std::memcpy(r + 28, id.pack_ref.data(), 11);
        r[39] = id.pad;
    }
    return body;
}

}  // namespace bw64

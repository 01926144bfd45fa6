#include "chunk_walker.h"

#include <algorithm>

#include "byte_order.h"

namespace vantrel::legacy {

bool ChunkHeader::PrintableId() const {
    return std::all_of(id.begin(), id.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 32 && u <= 126;
    });
}

bool ChunkWalker::Next(ChunkHeader& chunk) {
    const uint64_t length = in_.Length();
    if (failed_ || cursor_ > length || length - cursor_ < 8) return false;
    uint8_t header[8];
    if (!in_.Seek(cursor_) || !in_.ReadExact(header, sizeof header)) {
        failed_ = true;
        return false;
    }
    std::memcpy(chunk.id.data(), header, 4);
    chunk.size = big_endian_ ? ReadUInt32BE(header + 4) : ReadUInt32LE(header + 4);
    chunk.header_pos = cursor_;
    chunk.body_pos = cursor_ + 8;
    chunk.present = std::min<uint64_t>(chunk.size, length - chunk.body_pos);
    cursor_ = chunk.End();
    return true;
}

}  // namespace vantrel::legacy

#include "header_probes.h"

#include <algorithm>
#include <cstring>

#include "byte_order.h"
#include "chunk_walk/byte_order.h"
#include "byte_stream.h"
#include "chunk_walker.h"

namespace vantrel::legacy {
namespace {

constexpr uint64_t kRiffHeaderSize = 12;
constexpr size_t kWaveFormatSize = 16;
constexpr size_t kAiffCommonFields = 18;

void Put(int32_t* slot, int32_t value) {
    if (slot != nullptr) *slot = value;
}

int32_t Signed16(const uint8_t* p) { return static_cast<int16_t>(chunk_walk::le16(p)); }

// Reads the first `n` bytes of a chunk body, when the stream holds them.
bool ReadBodyStart(ByteStream& in, const ChunkHeader& chunk, uint8_t* dst, size_t n) {
    return chunk.size >= n && chunk.present >= n && in.ReadExact(dst, n);
}

}  // namespace

int32_t ProbeWave(ByteStream& in, const WaveDetailsOut& out) {
    uint8_t riff[kRiffHeaderSize];
    if (!in.Seek(0) || !in.ReadExact(riff, sizeof riff)) return 0;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return 0;

    ChunkWalker walker(in, kRiffHeaderSize);
    ChunkHeader chunk;
    while (walker.Next(chunk)) {
        if (chunk.is("fmt ")) {
            uint8_t fmt[kWaveFormatSize];
            if (!ReadBodyStart(in, chunk, fmt, sizeof fmt)) continue;  // too short to describe anything
            Put(out.kind, 1);
            Put(out.formatTag, Signed16(fmt));
            Put(out.channels, Signed16(fmt + 2));
            Put(out.sampleRate, static_cast<int32_t>(chunk_walk::le32(fmt + 4)));
            Put(out.blockAlign, Signed16(fmt + 12));
            Put(out.bits, Signed16(fmt + 14));
        } else if (chunk.is("data")) {
            const uint64_t offset = chunk.body() - kRiffHeaderSize;
            if (offset > UINT32_MAX) break;  // not addressable by a 32-bit caller
            Put(out.dataSize, static_cast<int32_t>(static_cast<uint32_t>(chunk.present)));
            Put(out.dataOffset, static_cast<int32_t>(static_cast<uint32_t>(offset)));
            break;
        } else if (chunk.is("bext") || chunk.is("BEXT")) {
            Put(out.hasBext, 1);
        }
    }
    return 1;
}

int32_t ProbeAiff(ByteStream& in, const AiffDetailsOut& out) {
    uint8_t form[kRiffHeaderSize];
    if (!in.Seek(0) || !in.ReadExact(form, sizeof form)) return 0;
    if (std::memcmp(form, "FORM", 4) != 0) return 0;
    if (std::memcmp(form + 8, "AIFF", 4) != 0 && std::memcmp(form + 8, "AIFC", 4) != 0) return 0;
    Put(out.kind, 2);

    ChunkWalker walker(in, kRiffHeaderSize, /*big_endian=*/true);
    ChunkHeader chunk;
    while (walker.Next(chunk)) {
        if (!chunk.is("COMM")) continue;
        uint8_t comm[kAiffCommonFields];
        if (ReadBodyStart(in, chunk, comm, sizeof comm)) {
            Put(out.channels, chunk_walk::be16(comm));
            Put(out.frames, static_cast<int32_t>(ReadUInt32BE(comm + 2)));
            Put(out.bits, chunk_walk::be16(comm + 6));
            Put(out.sampleRate, static_cast<int32_t>(ExtendedToRate(comm + 8)));
        }
        break;
    }
    return 1;
}

}  // namespace vantrel::legacy

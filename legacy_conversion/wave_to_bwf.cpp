#include "wave_to_bwf.h"

#include "byte_stream.h"
#include "stream_copy.h"

namespace vantrel::legacy {

namespace {
bool IsBext(const ChunkHeader& chunk) { return chunk.is("bext") || chunk.is("BEXT"); }
}  // namespace

uint64_t BwfOutputLength(ByteStream& in, const WaveScan& scan) {
    const uint64_t bext = ChunkLength(scan.bext ? scan.bext->size() : kBextMinimumSize);
    return WrittenWaveLength(in, [&](const ChunkHeader& chunk) -> uint64_t {
        if (IsBext(chunk)) return 0;
        return (chunk.is("fmt ") ? bext : 0) + ChunkLength(chunk.size);
    });
}

BwfRefusal CheckWaveToBwf(ByteStream& in, const WaveScan& scan) {
    if (!scan.Ok()) return BwfRefusal::BadWave;
    // Every chunk but bext is copied whole, so none may be cut short (a short bext is clamped).
    if (scan.truncatedChunk && !IsBext(scan.truncated)) return BwfRefusal::TruncatedChunk;
    if (BwfOutputLength(in, scan) > kMaxRiffLength) return BwfRefusal::TooLarge;
    return BwfRefusal::None;
}

int WriteWaveAsBwf(ByteStream& in, const WaveScan& scan, ByteStream& out) {
    BextPtr stamped;
    const BextChunk* bext = scan.bext.get();
    if (!bext) {
        stamped = StampBextChunk(kWav2BwfStamp);
        if (!stamped) return 0;
        bext = stamped.get();
    }
    if (!WriteRiffHeader(out, 0)) return 0;
    ByteStream* const outs[1] = {&out};
    ChunkWalker walker(in, 12);
    ChunkHeader chunk;
    while (walker.Next(chunk)) {
        if (IsBext(chunk)) continue;
        if (chunk.is("fmt ") && WriteBextChunk(bext, out) == 0) return 0;
        if (!CopyChunk(in, chunk, outs)) return 0;
    }
    if (walker.Failed() || !FinishRiffHeader(out)) return 0;
    return scan.bext ? 2 : 1;
}

}  // namespace vantrel::legacy

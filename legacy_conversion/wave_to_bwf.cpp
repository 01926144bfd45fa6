#include "wave_to_bwf.h"

#include "byte_stream.h"
#include "stream_copy.h"

namespace vantrel::legacy {

BwfRefusal CheckWaveToBwf(const WaveScan& scan, uint64_t input_length) {
    if (!scan.Ok()) return BwfRefusal::BadWave;
    // Every chunk but bext is copied whole, so none may be cut short (a short bext is clamped).
    if (scan.truncatedChunk && !scan.truncated.Is("bext") && !scan.truncated.Is("BEXT"))
        return BwfRefusal::TruncatedChunk;
    // The output is the input plus one bext chunk and the pad bytes a last chunk may lack.
    const uint64_t bext_bytes = 8 + (scan.bext ? scan.bext->size() + 1 : kBextMinimumSize) + 1;
    if (input_length + bext_bytes > kMaxRiffLength) return BwfRefusal::TooLarge;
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
        if (chunk.Is("bext") || chunk.Is("BEXT")) continue;
        if (chunk.Is("fmt ") && WriteBextChunk(bext, out) == 0) return 0;
        if (!CopyChunk(in, chunk, outs)) return 0;
    }
    if (walker.Failed() || !FinishRiffHeader(out)) return 0;
    return scan.bext ? 2 : 1;
}

}  // namespace vantrel::legacy

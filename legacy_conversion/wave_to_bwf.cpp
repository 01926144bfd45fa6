/*
 * Converts a scanned WAV file to a Broadcast Wave file. check_wave_to_bwf refuses inputs that
 * cannot be converted, bwf_output_length predicts the output size from a chunk walk, and
 * write_wave_as_bwf copies every chunk except bext, putting one bext chunk just before "fmt ".
 */
#include "wave_to_bwf.h"

#include "byte_stream.h"
#include "stream_copy.h"

namespace legacy_conversion {

namespace {
bool is_bext(const ChunkHeader& chunk) { return chunk.is("bext") || chunk.is("BEXT"); }
}  // namespace

uint64_t bwf_output_length(ByteStream& in, const WaveScan& scan) {
    // The bext length added before "fmt " is that of the input's own bext, or of a
    // kBextMinimumSize chunk when a stamped one will be written.
    const uint64_t bext = chunk_length(scan.bext ? scan.bext->size() : kBextMinimumSize);
    return written_wave_length(in, [&](const ChunkHeader& chunk) -> uint64_t {
        if (is_bext(chunk)) return 0;
        return (chunk.is("fmt ") ? bext : 0) + chunk_length(chunk.size);
    });
}

BwfRefusal check_wave_to_bwf(ByteStream& in, const WaveScan& scan) {
    if (!scan.ok()) return BwfRefusal::bad_wave;
    // Every chunk but bext is copied whole, so none may be cut short (a short bext is clamped).
    if (scan.truncated_chunk && !is_bext(scan.truncated)) return BwfRefusal::truncated_chunk;
    if (bwf_output_length(in, scan) > kMaxRiffLength) return BwfRefusal::too_large;
    return BwfRefusal::none;
}

int write_wave_as_bwf(ByteStream& in, const WaveScan& scan, ByteStream& out) {
    BextPtr stamped;
    const BextChunk* bext = scan.bext.get();
    if (!bext) {
        stamped = StampBextChunk(kWav2BwfStamp);
        if (!stamped) return 0;
        bext = stamped.get();
    }
    // The header is written with length 0, and finish_riff_header completes it after the walk.
    if (!write_riff_header(out, 0)) return 0;
    ByteStream* const outs[1] = {&out};
    // Offset 12 starts the walk after the RIFF id, the RIFF length and the form type.
    ChunkWalker walker(in, 12);
    ChunkHeader chunk;
    while (walker.next(chunk)) {
        if (is_bext(chunk)) continue;
        if (chunk.is("fmt ") && WriteBextChunk(bext, out) == 0) return 0;
        if (!copy_chunk(in, chunk, outs)) return 0;
    }
    if (walker.failed() || !finish_riff_header(out)) return 0;
    return scan.bext ? 2 : 1;
}

}  // namespace legacy_conversion

// Reading an AIFF/AIFC source up to its sound data: the FORM header, the COMM chunk and the
// position and extent of the samples in the SSND chunk, all checked before any output exists.
#pragma once

#include <cstdint>
#include <optional>

#include "aiff_format.h"

namespace legacy_conversion {

class ByteStream;

struct AiffSource {
    AiffCommonChunk common;
    uint32_t sample_rate = 0;  // whole hertz
    unsigned bytesPerSample = 0;
    uint64_t data_start = 0;  // first sample byte, after the SSND offset
    uint64_t frames = 0;      // whole frames in the sound data; a partial last frame is left out

    uint64_t frame_bytes() const { return uint64_t{common.channels} * bytesPerSample; }
    uint64_t data_bytes() const { return frames * frame_bytes(); }
};

// Walks the chunks from the stream's start to the SSND chunk and leaves the stream at the first
// sample. Refuses (nothing) a stream that is not FORM with AIFF or AIFC, a chunk id with a byte
// outside 32..127, a missing, short or unsupported COMM chunk before SSND, no channels, a sample
// width other than 1, 2, 3, 4 or 8 bytes, a rate that is not a whole number of at least 1 Hz, an
// SSND chunk shorter than its 8-byte header or than its offset, and sound data that the stream
// does not hold.
std::optional<AiffSource> scan_aiff_source(ByteStream& in);

}  // namespace legacy_conversion

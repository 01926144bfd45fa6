// One pass over a WAV file before any output exists: the RIFF/WAVE header, the fmt and data chunks,
// the last bext chunk and whatever would make a converter write a file it did not understand.
#pragma once

#include <cstdint>

#include "bext_chunk.h"
#include "chunk_walker.h"
#include "wave_format.h"

namespace legacy_conversion {

enum class WaveProblem {
    none,
    not_riff,            // the first four bytes are not "RIFF"
    not_wave,            // the form type is not "WAVE"
    no_format,           // no "fmt " chunk
    short_format,        // a fmt body of fewer than 16 bytes (declared or present)
    data_before_format,  // the data chunk stands before the fmt chunk
    duplicate_chunk,     // a second fmt or data chunk
    no_data,             // no "data" chunk
    no_channels,         // channels 0
    unsupported_width,   // a sample width other than 1, 2, 3, 4 or 8 bytes
    truncated_data,      // the data chunk declares more bytes than the file holds
    unreadable_bext,     // a bext chunk that could not be held in memory
    read_error,
};

const char* describe(WaveProblem problem);

struct WaveScan {
    WaveProblem problem = WaveProblem::none;
    WaveFormatChunk format;
    ChunkHeader fmt;
    ChunkHeader data;
    BextPtr bext;  // the last "bext" or "BEXT" chunk, or none
    unsigned bytesPerSample = 0;
    bool printable_ids = true;     // every chunk id is printable ASCII
    bool truncated_chunk = false;  // the last chunk declares more bytes than the file holds
    ChunkHeader truncated;         // that chunk, when truncatedChunk

    bool ok() const { return problem == WaveProblem::none; }
    uint64_t frame_bytes() const { return uint64_t{format.channels} * bytesPerSample; }
    uint64_t frames() const { return frame_bytes() == 0 ? 0 : data.size / frame_bytes(); }
    // The PCM or float tag an extensible fmt chunk stands for (its sub-format), else formatTag.
    uint16_t plain_format_tag = 0;
};

// Scans the whole stream from the start. The stream's position afterwards is unspecified.
WaveScan scan_wave(ByteStream& in);

}  // namespace legacy_conversion

// One pass over a WAV file before any output exists: the RIFF/WAVE header, the fmt and data chunks,
// the last bext chunk and whatever would make a converter write a file it did not understand.
#pragma once

#include <cstdint>

#include "bext_chunk.h"
#include "chunk_walker.h"
#include "wave_format.h"

namespace vantrel::legacy {

enum class WaveProblem {
    None,
    NotRiff,           // the first four bytes are not "RIFF"
    NotWave,           // the form type is not "WAVE"
    NoFormat,          // no "fmt " chunk
    ShortFormat,       // a fmt body of fewer than 16 bytes (declared or present)
    DataBeforeFormat,  // the data chunk stands before the fmt chunk
    DuplicateChunk,    // a second fmt or data chunk
    NoData,            // no "data" chunk
    NoChannels,        // channels 0
    UnsupportedWidth,  // a sample width other than 1, 2, 3, 4 or 8 bytes
    TruncatedData,     // the data chunk declares more bytes than the file holds
    UnreadableBext,    // a bext chunk that could not be held in memory
    ReadError,
};

const char* Describe(WaveProblem problem);

struct WaveScan {
    WaveProblem problem = WaveProblem::None;
    WaveFormatChunk format;
    ChunkHeader fmt;
    ChunkHeader data;
    BextPtr bext;  // the last "bext" or "BEXT" chunk, or none
    unsigned bytesPerSample = 0;
    bool printableIds = true;     // every chunk id is printable ASCII
    bool truncatedChunk = false;  // the last chunk declares more bytes than the file holds
    ChunkHeader truncated;        // that chunk, when truncatedChunk

    bool Ok() const { return problem == WaveProblem::None; }
    uint64_t FrameBytes() const { return uint64_t{format.channels} * bytesPerSample; }
    uint64_t Frames() const { return FrameBytes() == 0 ? 0 : data.size / FrameBytes(); }
    // The PCM or float tag an extensible fmt chunk stands for (its sub-format), else formatTag.
    uint16_t plainFormatTag = 0;
};

// Scans the whole stream from the start. The stream's position afterwards is unspecified.
WaveScan ScanWave(ByteStream& in);

}  // namespace vantrel::legacy

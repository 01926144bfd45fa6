// Format probes of WAV and AIFF/AIFC files. Each value is written only when the scan reaches it;
// the caller presets the rest. A null out-pointer is skipped.
#pragma once

#include <cstdint>

namespace legacy_conversion {

class ByteStream;

struct WaveDetailsOut {
    int32_t* kind = nullptr;  // 1 when a fmt chunk is found
    int32_t* bits = nullptr;
    int32_t* blockAlign = nullptr;
    int32_t* dataSize = nullptr;  // the data bytes present (at most the declared size)
    int32_t* channels = nullptr;
    int32_t* sampleRate = nullptr;
    int32_t* formatTag = nullptr;   // signed: 0xFFFE (extensible) is reported as -2
    int32_t* dataOffset = nullptr;  // first sample byte, counted from the end of the RIFF header
    int32_t* hasBext = nullptr;     // 1 when a bext chunk stands before the data chunk
};

struct AiffDetailsOut {
    int32_t* kind = nullptr;  // 2 for a FORM file
    int32_t* bits = nullptr;
    int32_t* frames = nullptr;
    int32_t* channels = nullptr;
    int32_t* sampleRate = nullptr;  // whole hertz
};

// 1 for a RIFF/WAVE stream (whatever chunks it holds), 0 for anything else.
int32_t probe_wave(ByteStream& in, const WaveDetailsOut& out);
// 1 for a FORM stream of type AIFF or AIFC, 0 for anything else.
int32_t probe_aiff(ByteStream& in, const AiffDetailsOut& out);

}  // namespace legacy_conversion

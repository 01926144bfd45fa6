// A WAV file into a Broadcast Wave file: every chunk copied in order, the bext chunk moved in front
// of "fmt " (or a newly stamped one put there when the input has none).
#pragma once

#include "wave_scan.h"

namespace vantrel::legacy {

class ByteStream;

enum class BwfRefusal { None, BadWave, TruncatedChunk, TooLarge };
BwfRefusal CheckWaveToBwf(ByteStream& in, const WaveScan& scan);

// The output's length, from a walk over the input's chunks.
uint64_t BwfOutputLength(ByteStream& in, const WaveScan& scan);

// Writes the whole output. Returns 2 when the input's bext chunk was carried, 1 when a stamped one
// was written, 0 on any read, write or seek failure.
int WriteWaveAsBwf(ByteStream& in, const WaveScan& scan, ByteStream& out);

}  // namespace vantrel::legacy

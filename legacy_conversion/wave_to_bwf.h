// A WAV file into a Broadcast Wave file: every chunk copied in order, the bext chunk moved in front
// of "fmt " (or a newly stamped one put there when the input has none).
#pragma once

#include "wave_scan.h"

namespace legacy_conversion {

class ByteStream;

enum class BwfRefusal { none, bad_wave, truncated_chunk, too_large };
BwfRefusal check_wave_to_bwf(ByteStream& in, const WaveScan& scan);

// The output's length, from a walk over the input's chunks.
uint64_t bwf_output_length(ByteStream& in, const WaveScan& scan);

// Writes the whole output. Returns 2 when the input's bext chunk was carried, 1 when a stamped one
// was written, 0 on any read, write or seek failure.
int write_wave_as_bwf(ByteStream& in, const WaveScan& scan, ByteStream& out);

}  // namespace legacy_conversion

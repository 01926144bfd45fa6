// A stereo WAV file into two mono WAV files: channel 1 to the left output, channel 2 to the right.
// Each output gets the input's bext chunk (or a newly stamped one) in front of "fmt ", the fmt and
// data chunks, and the input's "DISP", "SyLp" and "_PMX" chunks where the input has them.
#pragma once

#include "wave_scan.h"

namespace legacy_conversion {

class ByteStream;

// Why a scanned input cannot be split (WaveProblem::None when it can): the scan's own problem, or
// a channel count other than 2, a kept chunk cut short, or outputs too long for 32-bit sizes.
enum class SplitRefusal { none, bad_wave, not_stereo, truncated_chunk, too_large };
SplitRefusal check_split(ByteStream& in, const WaveScan& scan);

// The length of each output (both have the same), from a walk over the input's chunks.
uint64_t split_output_length(ByteStream& in, const WaveScan& scan);

// Writes both outputs completely (RIFF sizes included). The scan must have passed CheckSplit.
// False on any read, write or seek failure.
bool write_wave_split(ByteStream& in, const WaveScan& scan, ByteStream& left, ByteStream& right);

}  // namespace legacy_conversion

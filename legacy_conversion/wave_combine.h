// Two mono WAV files into one stereo WAV file: RIFF header, one bext chunk, a 16-byte fmt chunk and
// the data chunk whose frames hold the left sample then the right sample.
#pragma once

#include "wave_scan.h"

namespace legacy_conversion {

class ByteStream;

enum class CombineRefusal { none, bad_wave, not_mono, formats_differ, too_large };
// Inputs that cannot be combined, and an output (with the bext chunk it would carry) too long for
// 32-bit RIFF sizes.
CombineRefusal check_combine(const WaveScan& left, const WaveScan& right, int32_t prefer_right);

// The record the output carries: the preferred input's bext (the right one when prefer_right is
// exactly 1), else the other input's, else a newly stamped one. nullptr when stamping fails.
const BextChunk* choose_bext(const WaveScan& left, const WaveScan& right, int32_t prefer_right, BextPtr& stamped);

// Writes the whole output. Each input is read only inside its own data chunk; the shorter one is
// padded with silence (0x80 for 8-bit samples, 0 otherwise). False on any read, write or seek failure.
bool write_wave_combine(ByteStream& left_in, const WaveScan& left, ByteStream& right_in, const WaveScan& right,
                        const BextChunk& bext, ByteStream& out);

}  // namespace legacy_conversion

// Writing a scanned AIFF/AIFC source as Broadcast Wave: whole, or split into two mono files.
#pragma once

#include "aiff_source.h"

namespace legacy_conversion {

class ByteStream;
struct BextChunk;

// Whether a WAV file with `channels` of the source's samples and a bext chunk of `bextSize`
// bytes fits the 32-bit RIFF sizes and fmt fields.
bool aiff_wave_fits(const AiffSource& source, unsigned channels, uint32_t bext_size);

// Writes RIFF, bext, fmt and data with every sample of the source (read from `in`, positioned at
// the first sample) in WAV's encoding. False on any read or write failure.
bool write_aiff_as_wave(ByteStream& in, const AiffSource& source, const BextChunk& bext, ByteStream& out);

// Writes channel 1 of a two-channel source to `left` and channel 2 to `right` as mono WAV files.
// The bext record goes to the left output and, with fresh digits, to the right one.
bool split_aiff_to_waves(ByteStream& in, const AiffSource& source, BextChunk& bext, ByteStream& left,
                         ByteStream& right);

}  // namespace legacy_conversion

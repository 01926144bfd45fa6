// Splitting a scanned two-channel AIFF/AIFC source into two mono AIFF files.
#pragma once

#include "aiff_source.h"

namespace legacy_conversion {

class ByteStream;

// Whether the source can be carried into plain AIFF outputs: two channels of integer PCM ('sowt'
// is turned into big-endian order; float has no plain AIFF form).
bool can_split_to_aiff(const AiffSource& source);

// Writes channel 1 to `left` and channel 2 to `right`, each as FORM/AIFF with an 18-byte COMM and
// an SSND chunk, samples big-endian. False on any read or write failure.
bool split_aiff_to_aiffs(ByteStream& in, const AiffSource& source, ByteStream& left, ByteStream& right);

}  // namespace legacy_conversion

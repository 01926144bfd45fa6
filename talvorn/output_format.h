// Picks a complete libsndfile format code (container + encoding) for an output file.
#pragma once

#include <string>
#include <string_view>

#include "audio_format.h"

namespace talvorn {

// The container code for a file-name extension (".wav", ".AIFF", "" ...): WAVE extensible when
// nothing matches.
int container_for_extension(std::string_view extension);

// The extension of a path's file name: from its last dot to its end, empty when the name has no
// dot or is "." or "..".
std::string extension_of(std::string_view path);

// The first encoding libsndfile accepts for the descriptor's channels and sample rate, tried in an
// order that prefers the descriptor's bit depth, then wider ones, then anything; sub_format (an
// encoding code, or -1) is tried first. container is a container code, or -1 to take it from the
// extension. When nothing is accepted the result is the container code alone.
// avoid_alac leaves the ALAC encodings out of every list (see alac_table_may_overflow).
int choose_output_format(std::string_view extension, audio_format descriptor, int sub_format, int container,
                         bool avoid_alac = false);

// libsndfile's ALAC writer keeps a table of its packets' sizes and writes it when the file is
// closed, into a buffer of two bytes a packet (plus a hundred). A packet of 16 KiB or more takes
// three bytes, so past 76 such packets (a packet is 4,096 frames) the table runs over that buffer
// and damages the writing process's memory. Packets reach that size once channels x bits is 32 or
// more (stereo 16-bit, mono 32-bit) and the audio does not compress well. True when an output of
// this format, channel count and length could do that.
bool alac_table_may_overflow(int format, int channels, uint64_t frames);

// The container code that a media_type argument of the interface names (1 WAV, 2 AIFF, 9 AIFF
// big-endian, 19 WAVE extensible, other small values library major-format indexes, larger values
// complete library formats).
int container_for_media_type(int media_type);

}  // namespace talvorn

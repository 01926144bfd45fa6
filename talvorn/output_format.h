// Picks a complete libsndfile format code (container + encoding) for an output file.
#pragma once

#include <string>
#include <string_view>

#include "audio_format.h"

namespace dsp {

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
int choose_output_format(std::string_view extension, audio_format descriptor, int sub_format, int container);

// The container code that a media_type argument of the interface names (1 WAV, 2 AIFF, 9 AIFF
// big-endian, 19 WAVE extensible, other small values library major-format indexes, larger values
// complete library formats).
int container_for_media_type(int media_type);

}  // namespace dsp

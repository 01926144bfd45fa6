// Containers by the size of what they will hold: every output's length is known before it is
// written, so a file that would pass its container's 32-bit sizes is never written with wrapped ones.
#pragma once

#include <cstdint>

#include "dsp_context.h"

namespace talvorn {

// Frames an output at out_rate will hold at most: each part's frames, resampled from its own rate.
uint64_t planned_frames(const PlannedLength& length, int out_rate);

// Bytes of sample data that many frames take at most in this format.
uint64_t planned_data_bytes(int format, int channels, uint64_t frames);

// The format to write data_bytes of sample data in: the format itself when its container holds
// that much (a RIFF/WAVE file up to riff_limit), RF64 with the same encoding for a larger WAVE
// file, and 0 when the container cannot hold the size.
int format_for_size(int format, uint64_t data_bytes, uint64_t riff_limit);

}  // namespace talvorn

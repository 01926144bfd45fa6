// Inputs that cannot be written out whole are refused before any output is made.
#pragma once

#include "dsp_context.h"

namespace talvorn {

// False, with "<prefix>Could not read input file \"path\".\n[libsndfile]:The file ended after N of
// its M frames.\n" appended, when the input's file ends before the frames its header declares: an
// output would be short of them (or padded with silence where they are missing).
bool input_is_whole(dsp_context& context, const input_file& input, const char* prefix);

}  // namespace talvorn

/*
 * Refuses an input whose file ends before the frame count its header declared, appending a
 * libsndfile message that gives both counts.
 */
#include "input_check.h"

#include <string>

namespace talvorn {

bool input_is_whole(dsp_context& context, const input_file& input, const char* prefix) {
    // An input with no file, or a declared count of 0 (which never exceeds the frames read),
    // passes.
    if (!input.file || input.declared_frames <= input.file->info().frames) return true;
    context.append_library_error(std::string(prefix) + "Could not read input file \"" + input.path + "\".",
                                 "libsndfile",
                                 "The file ended after " + std::to_string(input.file->info().frames) + " of its " +
                                     std::to_string(input.declared_frames) + " frames.");
    return false;
}

}  // namespace talvorn
